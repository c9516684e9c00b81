#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Faults the issuer can be told to show, in the "falhas" object of its state file, so that a
// client can be tried against a slow or misbehaving issuer:
//   "atrasoMs": N        every answer waits N ms before it goes out;
//   "status": N, "corpo": "..."  every answer is that status with that JSON body instead;
//   "iso88591": true     answers are sent in ISO-8859-1, declared in their content type;
//   "semResposta": true  no answer at all: the request is held until the server ends;
//   "rotas": ["/api/statusAPI", ...]  the paths (after the base path) that show the faults;
//                        absent or empty: every path.
struct TFalhas {
  int AtrasoMs = 0;
  int Status = 0;
  std::string Corpo;
  bool Iso88591 = false;
  bool SemResposta = false;
  std::vector<std::string> Rotas;

  bool Aplica(std::string_view rota) const;
};

// Reads the "falhas" object (throws std::exception when a value has the wrong kind).
TFalhas FalhasDeJson(const nlohmann::ordered_json& json);

// A UTF-8 text in ISO-8859-1; characters outside it become "?".
std::string Utf8ParaIso88591(std::string_view texto);

// Lets waits of the answers end as soon as the server is ending.
class TParada {
 public:
  void Para();
  // Waits up to `tempo`; false when the server is ending.
  bool Espera(std::chrono::milliseconds tempo);
  void EsperaParada();

 private:
  std::mutex vMutex;
  std::condition_variable vParou;
  bool vParado = false;
};
