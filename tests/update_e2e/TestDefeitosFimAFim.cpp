// The update against a site that serves its packages wrong, and against a new issuer that never
// comes up: the real Oriel, the stand-in issuer and the stand-in update site.
#include <gtest/gtest.h>

#include <csignal>

#include "AtualizacaoFimAFim.h"
#include "EsperaAte.h"
#include "platform/Platform.Paths.h"

namespace {

// Nothing of a refused package is left waiting to be installed.
std::vector<std::string> ConteudoDe(const fs::path& pasta) {
  std::vector<std::string> nomes;
  std::error_code erro;
  for (const auto& entrada : fs::directory_iterator(pasta, erro))
    nomes.push_back(platform::Utf8FromPath(entrada.path().filename()));
  return nomes;
}

bool LogTem(const PastaOriel& pasta, const std::string& trecho) { return Contem(pasta.LogOriel(), trecho); }

std::size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
  std::size_t quantas = 0;
  for (auto i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1)) ++quantas;
  return quantas;
}

void EncerraOriel(ProcessoFilho& oriel) {
  oriel.EnviaSinal(SIGTERM);
  EXPECT_TRUE(oriel.EsperaTermino(kLimite).has_value());
}

class FaultsEndToEnd : public UpdateEndToEnd {
 protected:
  // The issuer as installed, to compare with what the folder holds after a cycle.
  const std::string emissorInstalado = ReadWholeFile(FISCALD_EXE);
};

TEST_F(FaultsEndToEnd, ACutShortPackageInstallsNothingAndTheNextCycleInstallsTheGoodOne) {
  PublicaSoOEmissor(R"(, "defeito": "corpo_cortado")");
  IniciaSite();
  const auto emissor = IniciaEmissor();
  {
    ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
    ASSERT_TRUE(oriel.Iniciou());
    ASSERT_TRUE(EsperaAte([&] { return LogTem(pasta, "Erro ao realizar download de versão (SSL): "); }, kLimite))
        << pasta.LogOriel();
    EXPECT_TRUE(ConteudoDe(pasta / "VERSOES_N").empty()) << ::testing::PrintToString(ConteudoDe(pasta / "VERSOES_N"));
    EXPECT_TRUE(ReadWholeFile(pasta / "fiscald.exe") == emissorInstalado);
    EXPECT_TRUE(emissor->Rodando());
    EncerraOriel(oriel);
  }

  PublicaSoOEmissor("");
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(oriel.Iniciou());
  EXPECT_TRUE(EsperaAte([&] { return DataDe(pasta / "fiscald.exe") == dataPacotes; }, kLimite)) << pasta.LogOriel();
  EXPECT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() == 1; }, kLimite)) << pasta.LogOriel();
  EXPECT_TRUE(fs::exists(pasta / "VERSOES_OLD/OLD-fiscald.exe"));
}

// A new issuer that ends as soon as it starts never answers: within the limit the previous one is
// put back and runs, Oriel goes on, and the version is not fetched again.
TEST_F(FaultsEndToEnd, ANewIssuerThatExitsAtOnceIsRolledBackAndNotTriedAgain) {
  CriaZip(site / "documentos/fiscald/fiscald.zip", {{"fiscald.exe", "#!/bin/sh\nexit 3\n", dataPacotes}});
  PublicaSoOEmissor("");
  IniciaSite("LIMITE_RESPOSTA_EMISSOR=6\n");
  const auto emissor = IniciaEmissor();
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(oriel.Iniciou());

  const std::string reversao =
      "A nova versão do Veltra NFC-e não respondeu em 6 segundos; a versão anterior foi restaurada de VERSOES_OLD e "
      "esta versão não será instalada novamente.";
  ASSERT_TRUE(EsperaAte([&] { return LogTem(pasta, reversao); }, kLimite)) << pasta.LogOriel();
  EXPECT_TRUE(ReadWholeFile(pasta / "fiscald.exe") == emissorInstalado);
  EXPECT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() == 1; }, kLimite)) << pasta.LogOriel();
  // Oriel goes on checking the issuer it put back.
  EXPECT_TRUE(EsperaAte(
      [&] {
        const std::string log = pasta.LogOriel();
        return log.find("TStatusAPI.Disponivel", log.find(reversao)) != std::string::npos;
      },
      kLimite))
      << pasta.LogOriel();
  EXPECT_TRUE(oriel.Rodando());
  EncerraOriel(oriel);

  ProcessoFilho proximo(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(proximo.Iniciou());
  EXPECT_TRUE(EsperaAte([&] { return LogTem(pasta, "não é mais nova que a versão recusada 2.0"); }, kLimite))
      << pasta.LogOriel();
  EXPECT_EQ(Ocorrencias(pasta.LogOriel(), "Realizando download do arquivo "), 1u);
  EXPECT_TRUE(ReadWholeFile(pasta / "fiscald.exe") == emissorInstalado);
}

// Packages the site serves wrong, each refused with its ERRO line before anything is installed.
struct CasoRecusado {
  const char* nome;
  const char* descricao;  // the folder published
  const char* campos;     // added to the issuer's publication
  const char* erro;       // part of the ERRO line
};

void PrintTo(const CasoRecusado& caso, std::ostream* saida) { *saida << caso.nome; }

class RefusedPackageEndToEnd : public FaultsEndToEnd, public ::testing::WithParamInterface<CasoRecusado> {};

TEST_P(RefusedPackageEndToEnd, NothingIsInstalledAndTheIssuerRunsOn) {
  const CasoRecusado& caso = GetParam();
  PublicaSoOEmissor(caso.campos, caso.descricao);
  IniciaSite();
  const auto emissor = IniciaEmissor();
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(oriel.Iniciou());

  ASSERT_TRUE(EsperaAte([&] { return LogTem(pasta, caso.erro); }, kLimite)) << pasta.LogOriel();
  EXPECT_TRUE(ConteudoDe(pasta / "VERSOES_N").empty()) << ::testing::PrintToString(ConteudoDe(pasta / "VERSOES_N"));
  EXPECT_FALSE(fs::exists(pasta / "VERSOES_OLD/OLD-fiscald.exe"));
  EXPECT_TRUE(ReadWholeFile(pasta / "fiscald.exe") == emissorInstalado);
  EXPECT_TRUE(emissor->Rodando());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedPackageEndToEnd,
    ::testing::Values(
        CasoRecusado{"wrong_signature", "fiscald", R"(, "defeito": "assinatura_errada")",
                     "Pacote fiscald.zip recusado: assinatura inválida ou ausente (a assinatura não confere)."},
        CasoRecusado{"missing_signature", "fiscald", R"(, "defeito": "sem_assinatura")",
                     "Pacote fiscald.zip recusado: assinatura inválida ou ausente ("},
        CasoRecusado{"corrupt_entry", "fiscald", R"(, "defeito": "zip_corrompido")", "Falha ao extrair arquivo. "},
        CasoRecusado{"wrong_length", "fiscald", R"(, "defeito": "tamanho_errado")",
                     "Erro ao realizar download de versão (SSL): "},
        CasoRecusado{"dotdot_folder", "../fiscald", "", "Pasta de pacote inválida: ../fiscald"}),
    [](const auto& parametro) { return std::string(parametro.param.nome); });

}  // namespace
