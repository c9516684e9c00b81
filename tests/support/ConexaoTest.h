/*
 * Builds a TConexao on a temporary program folder, its own log, a manual clock and a fixed default
 * login, for tests to derive from.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BancoFirebird.h"
#include "ManualClock.h"
#include "PastaRegistro.h"
#include "TempDir.h"
#include "data/Util.Conexao.h"
#include "data/Util.Criptografia.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Paths.h"

// A connection layer on its own program folder, settings store, log and test database.
class ConexaoTest : public ::testing::Test {
 public:
  static constexpr const char* kUsuarioPadrao = "SYSDBA";
  static constexpr const char* kSenhaPadrao = "padrão-senha-9";

 protected:
  // Members are built in declaration order, so the clock and the folder must stay above the log,
  // and the log above the connection.
  ConexaoTest()
      : vRelogio(EncodeDateTime({2020, 1, 15, 10, 0, 0, 0})),
        vLog("Teste", vPrograma / "log", vRelogio),
        vConexao(std::make_unique<TConexao>(vLog, platform::Utf8FromPath(vPrograma.path()),
                                            TImplantacao::Banco{kUsuarioPadrao, kSenhaPadrao}, vRelogio)) {}

  static std::string Embaralha(const std::string& texto) {
    // The length passed is in characters, not bytes: kSenhaPadrao has 14, but 15 bytes in UTF-8.
    return TCriptografia::get().encriptaString(texto, static_cast<int>(Utf8Length(texto)));
  }

  std::string Log() {
    // Flushed first, so that the file holds what was logged so far.
    vLog.Flush();
    return ReadWholeFile(platform::PathFromUtf8(vLog.NomeLog()));
  }

  PastaRegistro vRegistro;
  BancoFirebird vBanco;
  TempDir vPrograma;
  ManualClock vRelogio;
  TLogArquivo vLog;
  std::unique_ptr<TConexao> vConexao;
};
