#include <gtest/gtest.h>

#include <stdexcept>

#include "Kindler.LinhaComando.h"
#include "Kindler.Unidade.h"

namespace {

using TAcao = TLinhaComandoKindler::TAcao;

struct CasoLinha {
  std::vector<std::string> Argumentos;
  TAcao Acao;
  bool Silencioso;
  std::string PastaUnidades;
  std::string ServicoBanco;
};

class LinhaComandoKindlerTest : public ::testing::TestWithParam<CasoLinha> {};

TEST_P(LinhaComandoKindlerTest, ReadsTheSwitchesInAnyCaseAfterASlashOrAHyphen) {
  const CasoLinha& caso = GetParam();
  std::string erro;
  const auto linha = TLinhaComandoKindler::Interpreta(caso.Argumentos, erro);
  ASSERT_TRUE(linha.has_value()) << erro;
  EXPECT_EQ(linha->Acao, caso.Acao);
  EXPECT_EQ(linha->Silencioso, caso.Silencioso);
  EXPECT_EQ(linha->PastaUnidades, caso.PastaUnidades);
  EXPECT_EQ(linha->ServicoBanco, caso.ServicoBanco);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, LinhaComandoKindlerTest,
    ::testing::Values(CasoLinha{{}, TAcao::Executar, false, "", ""},
                      CasoLinha{{"/INSTALL"}, TAcao::Instalar, false, "", ""},
                      CasoLinha{{"-install"}, TAcao::Instalar, false, "", ""},
                      CasoLinha{{"/Install", "/silent"}, TAcao::Instalar, true, "", ""},
                      CasoLinha{{"-SILENT", "-UnInStAlL"}, TAcao::Desinstalar, true, "", ""},
                      CasoLinha{{"/UNINSTALL"}, TAcao::Desinstalar, false, "", ""},
                      CasoLinha{{"-install", "-unitdir=/tmp/u", "-database=postgresql@15-main.service"},
                                TAcao::Instalar, false, "/tmp/u", "postgresql@15-main.service"},
                      CasoLinha{{"--install", "--UNITDIR=/a b"}, TAcao::Instalar, false, "/a b", ""}));

TEST(LinhaComandoKindlerTest, RefusesWhatItDoesNotKnow) {
  for (const std::vector<std::string>& argumentos :
       std::vector<std::vector<std::string>>{{"install"}, {"/INSTAL"}, {"/install", "/uninstall"}, {"-unitdir="},
                                             {"-silent=1"}, {"/"}, {"-install=yes"}}) {
    std::string erro;
    EXPECT_FALSE(TLinhaComandoKindler::Interpreta(argumentos, erro).has_value()) << argumentos.front();
    EXPECT_FALSE(erro.empty());
  }
}

TEST(UnidadeKindlerTest, DescribesAOneshotServiceThatLeavesTheIssuerRunningAndWaitsForTheDatabase) {
  const std::string texto = TUnidadeKindler::Texto("/opt/veltra/Kindler", "");
  EXPECT_EQ(texto,
            "[Unit]\nDescription=Veltra NFC-e Starter\nAfter=postgresql.service\nRequires=postgresql.service\n\n"
            "[Service]\nType=oneshot\nExecStart=\"/opt/veltra/Kindler\"\nKillMode=process\n\n"
            "[Install]\nWantedBy=multi-user.target\n");
  EXPECT_EQ(texto.find("ExecReload"), std::string::npos);
}

TEST(UnidadeKindlerTest, TheDatabaseUnitIsASettingAndANameWithoutTypeIsAService) {
  EXPECT_NE(TUnidadeKindler::Texto("/k", "mariadb").find("After=mariadb.service\nRequires=mariadb.service\n"),
            std::string::npos);
  EXPECT_NE(TUnidadeKindler::Texto("/k", "postgresql@15-main.service").find("Requires=postgresql@15-main.service\n"),
            std::string::npos);
}

TEST(UnidadeKindlerTest, APathWithBlanksQuotesOrPercentSignsStaysOneWord) {
  EXPECT_NE(TUnidadeKindler::Texto("/opt/a b/\"x\"/50%/Kindler", "").find(
                "ExecStart=\"/opt/a b/\\\"x\\\"/50%%/Kindler\"\n"),
            std::string::npos);
}

TEST(UnidadeKindlerTest, NothingCanAddLinesToTheUnit) {
  EXPECT_THROW(TUnidadeKindler::Texto("/k", "pg.service\nExecStartPre=/bin/rm"), std::invalid_argument);
  EXPECT_THROW(TUnidadeKindler::Texto("/k", "pg service"), std::invalid_argument);
  EXPECT_THROW(TUnidadeKindler::Texto("/opt/x\n[Service]/Kindler", ""), std::invalid_argument);
}

}  // namespace
