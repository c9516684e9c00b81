#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "AtualizacaoTeste.h"
#include "Pacote.Ficha.h"
#include "ProcessoFilho.h"
#include "ZipTeste.h"
#include "update/Pacote.Verificacao.h"
#include "platform/Platform.Paths.h"

// An installed "fiscald.exe" in the test's folder and, at the test's call, its verified new
// version waiting in VERSOES_N.
class InstallationTest : public AtualizacaoTeste {
 protected:
  InstallationTest() {
    std::filesystem::create_directories(VersoesN());
    GravaComData(Instalado(), "versao instalada", kMomentoDoPacote);
    std::filesystem::permissions(Instalado(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::group_exec);
  }
  std::filesystem::path Instalado() const { return pasta / "fiscald.exe"; }
  std::filesystem::path Novo() const { return VersoesN() / "fiscald.exe"; }
  std::filesystem::path Backup() const { return pasta / "VERSOES_OLD" / "OLD-fiscald.exe"; }
  // The new executable as a check of the issuer's package leaves it: with its record beside it.
  void GravaNovo(const std::string& conteudo, std::time_t data, const std::string& versao = "2.0") {
    GravaComData(Novo(), conteudo, data);
    GravaFicha(Novo(), {"ATUALIZACAO_API", versao, conteudo.size(), Sha256DoArquivo(Novo()), "https://site/p.zip"});
  }
  // The waiting copy as the service names it in its lines: the folder it was given, then names
  // joined by "/" on every system.
  std::string NomeDoNovo() const { return platform::Utf8FromPath(pasta.path()) + "/VERSOES_N/fiscald.exe"; }
  std::string Versoes() const { return platform::Utf8FromPath(pasta.path()) + "/\\VERSOES_N"; }

  void MarcaResultados() {
    Servico().SetTemNovaVersaoDisponivel(true);
    Servico().SetTemNovaVersaoBaixada(true);
    Servico().SetNovaVersaoBaixadaProntaParaAtualizacao(true);
  }
  void EsperaResultadosLimpos() {
    EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
    EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
    EXPECT_FALSE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  }
};

struct CasoEmissor {
  const char* Nome;
  bool AntigoRodando;  // the installed version keeps running through the update
};

inline void PrintTo(const CasoEmissor& caso, std::ostream* saida) { *saida << caso.Nome; }

// The issuer at the installed path is a program that says its version and keeps running; its
// new version is the same program saying another.
class IssuerProgramTest : public InstallationTest, public ::testing::WithParamInterface<CasoEmissor> {
 protected:
  IssuerProgramTest() {
    std::filesystem::copy_file(SEGUE_RODANDO_1, Instalado(), std::filesystem::copy_options::overwrite_existing);
    platform::SetFileModificationTime(Instalado(), std::chrono::system_clock::from_time_t(kMomentoDoPacote));
  }
  // The version a started program says it is.
  static std::optional<std::string> Versao(ProcessoFilho& emissor) {
    return emissor.EsperaLinha("versao ", std::chrono::seconds(20));
  }
  // The error lines, for a failure's message (the files are executables, too long to show).
  std::string Erros() { return ::testing::PrintToString(Linhas("ERRO")); }
};
