/*
 * Runs the update check against a scripted version service and, where a package is fetched, a
 * local HTTPS server. A check asks for the published version, compares it with the local one and,
 * when told to download, fetches the zip into VERSOES_N, unpacks it and deletes it. Three flags,
 * available, downloaded and ready, show how far it got, together with the DEBUG and ERRO lines.
 * Publica has to come before the check, since it installs the script that answers it.
 */
#include "AtualizacaoTeste.h"
#include "ServidorHttpsTeste.h"
#include "ZipTeste.h"

namespace {

namespace fs = std::filesystem;

class VerificaTest : public AtualizacaoTeste {
 protected:
  // The version service publishes `item` and records what it was asked.
  void Publica(std::shared_ptr<ArquivoItem> item) {
    // The shared_ptr keeps the lambda copyable; this is captured too, so the script must not run
    // after the fixture is gone.
    roteiro = [this, item](int grupo, const std::string& complemento) -> std::unique_ptr<ArquivoItem> {
      perguntas.push_back({grupo, complemento});
      // Sampled during the service call, because the flag is false again once the check returns.
      verificandoDurante = Servico().VerificandoAtualizacao();
      if (!item) return nullptr;
      // Builds a new item for each question, since the caller takes ownership of what it gets.
      // Four values are carried over; anything else set on the original is not passed on.
      auto copia = ItemPublicado(item->versao, item->nome, item->arquivoCabecalho->descricao, item->complemento);
      return copia;
    };
  }
  std::vector<std::pair<int, std::string>> perguntas;
  bool verificandoDurante = false;
};

// Nome also becomes the suffix of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct CasoVersao {
  const char* Nome;
  const char* Local;
  const char* Web;
  bool MaisNova;
};

void PrintTo(const CasoVersao& caso, std::ostream* saida) { *saida << caso.Nome; }

class VersionComparison : public VerificaTest, public ::testing::WithParamInterface<CasoVersao> {};

TEST_P(VersionComparison, OnlyAStrictlyGreaterNumberIsNewer) {
  const CasoVersao& caso = GetParam();
  Publica(ItemPublicado(caso.Web, "pacote.zip", "VeltraNFCe", "ATUALIZACAO_MNT"));

  // The final false asks for the comparison alone, so the folder for new versions must not even be
  // created.
  Servico().VerificaAtualizacao(10, caso.Local, "ATUALIZACAO_MNT", false);

  EXPECT_EQ(Servico().TemNovaVersaoDisponivel(), caso.MaisNova);
  EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
  EXPECT_FALSE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  EXPECT_FALSE(Servico().VerificandoAtualizacao());
  EXPECT_FALSE(fs::exists(VersoesN()));
  const std::string web = caso.Web;
  const std::vector<std::string> esperado = {
      "Versão retornada com sucesso. Versão Web: " + web + ". Complemento: ATUALIZACAO_MNT",
      "Verificando novas versões: Versão Local: " + std::string(caso.Local) + " / Versão Web: " + web +
          ". Complemento: ATUALIZACAO_MNT"};
  auto debug = Linhas("DEBUG");
  // A version that is not newer adds a third line; it is checked and then removed, so that both
  // outcomes share the comparison of the first two.
  if (!caso.MaisNova) {
    ASSERT_EQ(debug.size(), 3u);
    EXPECT_EQ(debug[2], "A Versão Local é igual ou mais nova que a Versão Web. Complemento: ATUALIZACAO_MNT.");
    debug.pop_back();
  }
  EXPECT_EQ(debug, esperado);
}

// With the dots left out 1.10.0 reads as 1100 and 1.2.30 as 1230, so the published one counts as
// newer, although part by part 10 is above 2. An empty published version is not newer than 1.0,
// and an empty local one gives way to 0.0.1.
INSTANTIATE_TEST_SUITE_P(Versions, VersionComparison,
                         ::testing::Values(CasoVersao{"sameVersionWithLabel", "v.29.07ea0 (XE)", "v.29.07ea0", false},
                                           CasoVersao{"oneLetterAhead", "v.29.07ea0 (XE)", "v.29.07ea1", true},
                                           CasoVersao{"dotsIgnored", "1.10.0", "1.2.30", true},
                                           CasoVersao{"publishedEmpty", "1.0", "", false},
                                           CasoVersao{"localEmpty", "", "0.0.1", true},
                                           CasoVersao{"localNewer", "v.29.08aa0", "v.29.07ea1", false}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

TEST_F(VerificaTest, NewerPackageDownloadedUnpackedAndDeletedWithAllFlagsSet) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  CriaZip(pasta / "publicado.zip", {{"fiscald.exe", "issuer novo", kMomentoDoPacote}});
  servidor.Publica("/documentos/VeltraNFCe/fiscald-2.zip", ReadWholeFile(pasta / "publicado.zip"));
  // The base has no final slash here and has one in the broken-package test; both must lead to
  // /documentos/VeltraNFCe/ plus the package name.
  download = servidor.Url("/documentos");
  Publica(ItemPublicado("2.0", "fiscald-2.zip"));

  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);

  // Comparing entire vectors also proves that one proxy was created and one question asked.
  EXPECT_EQ(proxies, (std::vector<std::pair<bool, std::string>>{{true, kWsdl}}));
  EXPECT_EQ(perguntas, (std::vector<std::pair<int, std::string>>{{10, "ATUALIZACAO_API"}}));
  EXPECT_TRUE(verificandoDurante);
  EXPECT_TRUE(Servico().TemNovaVersaoDisponivel());
  EXPECT_TRUE(Servico().TemNovaVersaoBaixada());
  EXPECT_TRUE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  EXPECT_FALSE(Servico().VerificandoAtualizacao());
  EXPECT_EQ(ReadWholeFile(VersoesN() / "fiscald.exe"), "issuer novo");
  EXPECT_FALSE(fs::exists(VersoesN() / "fiscald-2.zip"));
  const std::string endereco = servidor.Url("/documentos/VeltraNFCe/fiscald-2.zip");
  EXPECT_EQ(Conta("DEBUG",
                  "A Versão Web é mais nova que a Versão Local. Complemento: ATUALIZACAO_API. "
                  "Realizando download: " +
                      endereco),
            1);
  EXPECT_TRUE(Linhas("ERRO").empty());
}

TEST_F(VerificaTest, FailedDownloadLeavesOnlyTheAvailableFlag) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  download = servidor.Url("/documentos/");
  Publica(ItemPublicado("2.0", "ausente.zip"));

  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);

  EXPECT_TRUE(Servico().TemNovaVersaoDisponivel());
  EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
  EXPECT_FALSE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  EXPECT_EQ(Conta("ERRO", "Erro ao realizar download de versão (SSL): "), 1);
  // The download reports its own failure, so the general message of the check must not follow it.
  EXPECT_EQ(Conta("ERRO", "Falha ao obter informações de nova versão."), 0);
}

TEST_F(VerificaTest, BrokenPackageIsDownloadedButNotReadyAndLeavesNothing) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  servidor.Publica("/documentos/VeltraNFCe/pacote.zip", "não é um zip");
  download = servidor.Url("/documentos/");
  Publica(ItemPublicado("2.0"));

  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);

  EXPECT_TRUE(Servico().TemNovaVersaoBaixada());
  EXPECT_FALSE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  // is_empty throws when the folder is missing, so this shows that the folder was created and that
  // the bad zip is not in it.
  EXPECT_TRUE(fs::is_empty(VersoesN()));
  EXPECT_EQ(Linhas("ERRO").size(), 1u);
  EXPECT_EQ(Conta("ERRO", "Falha ao extrair arquivo. "), 1);
}

TEST_F(VerificaTest, ServiceFailureIsOneLineNamingGroupAndComplement) {
  roteiro = [](int, const std::string&) -> std::unique_ptr<ArquivoItem> {
    throw EFalhaServicoVersao("Servidor de versões inacessível");
  };
  // Set beforehand so that the false checked below proves a reset and not just an untouched
  // default.
  Servico().SetTemNovaVersaoDisponivel(true);

  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_MNT", true);

  EXPECT_EQ(Linhas("ERRO"), std::vector<std::string>{"Falha ao obter informações de nova versão. Motivo: Servidor de "
                                                     "versões inacessível. Grupo/Complemento: 10/ATUALIZACAO_MNT"});
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
  EXPECT_FALSE(Servico().VerificandoAtualizacao());
}

TEST_F(VerificaTest, NoProxyOrNoItemEndsTheCheckSilently) {
  // No script is set yet, so this check ends without a proxy; the next one gets an answer that is
  // null. The single recorded question comes from the second.
  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);
  Publica(nullptr);
  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);
  EXPECT_EQ(perguntas.size(), 1u);
  EXPECT_TRUE(Linhas("DEBUG").empty());
  EXPECT_TRUE(Linhas("ERRO").empty());
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
}

struct CasoNomePacote {
  const char* nome;
  const char* pacote;  // the package name the version service publishes
};

void PrintTo(const CasoNomePacote& caso, std::ostream* saida) { *saida << caso.nome; }

class RefusedPackageName : public VerificaTest, public ::testing::WithParamInterface<CasoNomePacote> {};

TEST_P(RefusedPackageName, RefusedBeforeAnyDownload) {
  // No HTTPS server is started, as the name has to be refused before any download.
  Publica(ItemPublicado("2.0", GetParam().pacote));

  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);

  const auto erros = Linhas("ERRO");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Falha ao obter informações de nova versão. Motivo: ")) << erros[0];
  EXPECT_TRUE(erros[0].ends_with(". Grupo/Complemento: 10/ATUALIZACAO_API")) << erros[0];
  EXPECT_EQ(Conta("DEBUG", "A Versão Web é mais nova"), 0);
  EXPECT_TRUE(Servico().TemNovaVersaoDisponivel());
  EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
  EXPECT_FALSE(fs::exists(VersoesN()));
}

// Backslash and colon are ordinary characters in POSIX file names, so the last two cases keep the
// refusal independent of the host's own path rules.
INSTANTIATE_TEST_SUITE_P(Names, RefusedPackageName,
                         ::testing::Values(CasoNomePacote{"parentFolder", "../fiscald.zip"},
                                           CasoNomePacote{"parentItself", ".."},
                                           CasoNomePacote{"subfolder", "sub/fiscald.zip"},
                                           CasoNomePacote{"parentWithBackslash", "..\\fiscald.zip"},
                                           CasoNomePacote{"driveLetter", "c:fiscald.zip"}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
