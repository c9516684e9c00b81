#pragma once

#include <httplib.h>

#include "Fiscald.Log.h"

// The HTTP server of the stand-in issuer. Its own reading of each connection (Fiscald.Conexao.h)
// refuses a request whose head passes kCabecalhoMaximo bytes with 431 before the HTTP layer reads
// it, and one whose head or body does not arrive within the request's deadline with 408; both
// answers carry the JSON error form and close the connection. After a large request the memory
// it took is handed back to the system.
class TServidorFiscald : public httplib::Server {
 public:
  // Far above what any real client sends (a few hundred bytes).
  static constexpr std::size_t kCabecalhoMaximo = 64 * 1024;

  explicit TServidorFiscald(TLogFiscald& log);

 protected:
  bool process_and_close_socket(socket_t sock) override;

 private:
  TLogFiscald& vLog;
};
