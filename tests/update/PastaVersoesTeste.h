#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "AtualizacaoTeste.h"
#ifndef _WIN32
#include "PastaRegistro.h"
#endif
#include "data/Util.Conexao.h"
#include "platform/Platform.Paths.h"

constexpr std::time_t kInstalado = 1'760'000'000;

// An update service with an installed "Oriel" in the test's folder and a connection to the
// company database that Caminho.dir there names; without that file there is no database.
class VersionsFolderTest : public AtualizacaoTeste {
 protected:
  VersionsFolderTest()
      : conexao(log, platform::Utf8FromPath(pasta.path()), TImplantacao::Banco{"SYSDBA", "x"}, relogio) {
    Servico().SetConexao(conexao);
    GravaComData(Instalado(), "versao instalada", kInstalado);
  }

  std::filesystem::path Instalado() const { return pasta / "Oriel"; }
  std::filesystem::path Rede() const { return pasta / "rede" / "versões"; }

#ifndef _WIN32
  // Without Caminho.dir the connection's settings are read from the store, here a folder of the
  // test's; on Windows the registry, where nothing writes them under Wine.
  PastaRegistro registro;
#endif
  TConexao conexao;
};
