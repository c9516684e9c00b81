#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Fiscald.Log.h"

// One document the issuer received.
struct TNotaFiscald {
  std::string Cnpj;  // digits only
  std::string Chave;
  int Numero = 0;
  int Serie = 0;
  int Status = 0;  // kNotaAutorizada, kNotaContingencia, kNotaCancelada
  std::string Protocolo;
  std::string DataProtocolo;  // "YYYY-MM-DD HH:NN:SS"
  std::string ProtocoloCanc;
  std::string DataProtocoloCanc;
  std::string Email;  // the buyer's, for resends
};

constexpr int kNotaAutorizada = 1;
constexpr int kNotaContingencia = 2;
constexpr int kNotaCancelada = 3;

// What the issuer keeps of its work: documents, companies (by CNPJ digits) and users (by login).
// Secrets (CSC, passwords) are never kept: they are blanked before a record is stored.
struct TDadosRegistros {
  std::vector<TNotaFiscald> Notas;
  std::map<std::string, nlohmann::ordered_json> Empresas;
  std::map<std::string, nlohmann::ordered_json> Usuarios;
  long long UltimoProtocolo = 0;
  long long UltimoId = 0;
};

constexpr const char* kArquivoRegistrosFiscald = "fiscald-registros.json";

// The records, kept in a file of the issuer's folder and rewritten whole after every change, so
// a restarted issuer still finds what it received.
class TRegistrosFiscald {
 public:
  TRegistrosFiscald(std::filesystem::path arquivo, TLogFiscald& log);

  // Reads the file when it exists; an unreadable one is logged and the issuer starts empty.
  void Carrega();

  // Runs `f` on the records under the lock; `Altera` saves them afterwards.
  template <class F>
  auto Le(F f) {
    std::lock_guard lock(vMutex);
    return f(static_cast<const TDadosRegistros&>(vDados));
  }
  template <class F>
  auto Altera(F f) {
    std::lock_guard lock(vMutex);
    struct Salvamento {
      TRegistrosFiscald& r;
      ~Salvamento() { r.Salva(); }
    } salvamento{*this};
    return f(vDados);
  }

 private:
  void Salva();

  std::filesystem::path vArquivo;
  TLogFiscald& vLog;
  std::mutex vMutex;
  TDadosRegistros vDados;
};
