#pragma once

#include <ibase.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Paths.h"

// The embedded engine keeps its lock files in FIREBIRD_LOCK: one writable folder per test
// process, set before the client library is first used.
inline const std::filesystem::path& PastaDeBloqueiosFirebird() {
  static TempDir pasta;
  static const bool definida = [] {
    setenv("FIREBIRD_LOCK", pasta.path().c_str(), 1);
    return true;
  }();
  (void)definida;
  return pasta.path();
}

// A fresh dialect 1, WIN1252 database file in a temporary folder, opened by the embedded engine.
class BancoFirebird {
 public:
  BancoFirebird() {
    PastaDeBloqueiosFirebird();
    const std::string sql =
        "CREATE DATABASE '" + Arquivo() + "' USER 'SYSDBA' PASSWORD 'x' DEFAULT CHARACTER SET WIN1252";
    ISC_STATUS_ARRAY status;
    isc_db_handle banco = 0;
    isc_tr_handle transacao = 0;
    if (isc_dsql_execute_immediate(status, &banco, &transacao, 0, sql.c_str(), 1, nullptr)) {
      char mensagem[512] = {};
      const ISC_STATUS* cursor = status;
      fb_interpret(mensagem, sizeof mensagem, &cursor);
      throw std::runtime_error(std::string("banco de teste não criado: ") + mensagem);
    }
    isc_detach_database(status, &banco);
  }

  std::string Arquivo() const { return platform::Utf8FromPath(vPasta / "teste.fdb"); }
  const std::filesystem::path& Pasta() const { return vPasta.path(); }

 private:
  TempDir vPasta;
};
