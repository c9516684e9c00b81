#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EsperaAte.h"
#include "EstadoFiscald.h"
#include "ManualClock.h"
#include "NFCeCompleta.h"
#include "TempDir.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"
#include "issuerapi/Service.NFCEApi.h"
#include "platform/Platform.Paths.h"

namespace {

using namespace std::chrono_literals;

const std::string kCnpjCentro = "11222333000181";
const std::string kCnpjSul = "11222333000262";

// The client, built for Windows, against the Linux stand-in that the suite's launcher started:
// its folder holds the credentials it accepts and the port it listens on.
class ClientAgainstLinuxFiscald : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pasta = std::getenv("ORIEL_FISCALD_PASTA");
    ASSERT_NE(pasta, nullptr) << "run through tests/helpers/run_under_wine.sh --linux-fiscald";
    pastaFiscald_ = pasta;
    EstadoFiscald()
        .Versao("3.1.0.7")
        .Filial({kCnpjCentro, "Loja Centro", 1, 1, "31/12/2027", 0})
        .Filial({kCnpjSul, "Loja Sul", 2, 2, "01/02/2027", 3})
        .GravaEm(pastaFiscald_);
    const std::string porta = ReadWholeFile(pastaFiscald_ / "fiscald.porta");
    ASSERT_FALSE(porta.empty());
    url_ = "http://127.0.0.1:" + std::to_string(std::stoi(porta)) + "/nfceapi";
    cliente_ = Cliente(TImplantacao::Carrega(pastaFiscald_ / "Implantacao.ini", log_).API);
  }

  std::unique_ptr<TNFCEApi> Cliente(const TImplantacao::Api& credenciais) {
    auto cliente = std::make_unique<TNFCEApi>(credenciais, relogio_, log_);
    cliente->SetUrlBase(url_);
    return cliente;
  }

  std::filesystem::path pastaFiscald_;
  std::string url_;
  TempDir pasta_;
  ManualClock relogio_{EncodeDateTime({2026, 3, 10, 9, 30, 0, 0})};
  TLogArquivo log_{"Teste", pasta_ / "log-cliente", relogio_};
  std::unique_ptr<TNFCEApi> cliente_;
};

TEST_F(ClientAgainstLinuxFiscald, TokenStatusAndBranches) {
  EXPECT_TRUE(cliente_->StatusAPI());
  const auto filiais = cliente_->ConsultaStatusEmissaoEmpresas();
  ASSERT_NE(filiais, nullptr);
  ASSERT_NE(filiais->retornoValidacao(), nullptr);
  EXPECT_TRUE(filiais->retornoValidacao()->sucesso());
  ASSERT_EQ(filiais->retornoStatusEmissao().size(), 2u);
  EXPECT_EQ(filiais->retornoStatusEmissao()[0]->cnpj(), kCnpjCentro);
  EXPECT_EQ(filiais->retornoStatusEmissao()[0]->empresa(), "Loja Centro");
  EXPECT_EQ(filiais->retornoStatusEmissao()[1]->statusEmissao(), 2);
  EXPECT_EQ(filiais->retornoStatusEmissao()[1]->vencimentoCertificado(), "01/02/2027");
  EXPECT_EQ(filiais->retornoStatusEmissao()[1]->quantidadeNotasContingencia(), 3);
  const auto informacoes = cliente_->InformacoesSistema();
  ASSERT_NE(informacoes, nullptr);
  EXPECT_EQ(informacoes->versao(), "3.1.0.7");
}

TEST_F(ClientAgainstLinuxFiscald, DocumentSentQueriedAndCancelled) {
  auto documento = NFCeCompleta();
  documento->SetcnpjEmitente(kCnpjCentro);
  documento->cabecalho()->SetnumeroDocumento(501);
  const auto envio = cliente_->EnviarNFCE(*documento);
  ASSERT_NE(envio, nullptr);
  ASSERT_TRUE(envio->retornoValidacao()->sucesso()) << envio->ToJsonString();
  const std::string chave = envio->retornoEnvioNfce()->chaveAcesso();
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(6, 14), kCnpjCentro);
  EXPECT_EQ(chave.substr(25, 9), "000000501");
  const std::string protocolo = envio->retornoEnvioNfce()->protocolo();
  EXPECT_FALSE(protocolo.empty());

  const auto consulta = cliente_->ConsultarNota(kCnpjCentro, chave, false, false);
  ASSERT_NE(consulta, nullptr);
  ASSERT_NE(consulta->retornoConsulta(), nullptr);
  EXPECT_EQ(consulta->retornoConsulta()->chaveAcesso(), chave);
  EXPECT_EQ(consulta->retornoConsulta()->protocolo(), protocolo);
  EXPECT_EQ(consulta->retornoConsulta()->codigoStatusSefaz(), 100);

  TCancelamentoNFCE pedido;
  pedido.Setcnpj(kCnpjCentro);
  pedido.SetchaveAcesso(chave);
  pedido.Setprotocolo(protocolo);
  pedido.SetJustificativa("Cliente desistiu da compra no caixa");
  const auto cancelamento = cliente_->CancelarNFCE(pedido);
  ASSERT_NE(cancelamento, nullptr);
  ASSERT_TRUE(cancelamento->retornoValidacao()->sucesso()) << cancelamento->ToJsonString();
  EXPECT_EQ(cancelamento->retornoCancelamentoNfce()->codigoStatusSefaz(), 135);

  const auto depois = cliente_->ConsultarNotaPeloNumeroESerie(kCnpjCentro, "501", "1", false, false);
  ASSERT_NE(depois, nullptr);
  ASSERT_NE(depois->retornoConsulta(), nullptr);
  EXPECT_EQ(depois->retornoConsulta()->chaveAcesso(), chave);
  EXPECT_EQ(depois->retornoConsulta()->codigoStatusSefaz(), 135);
}

TEST_F(ClientAgainstLinuxFiscald, WrongCredentialIsRefusedAndFinalizeEndsTheIssuer) {
  TImplantacao::Api errada = TImplantacao::Carrega(pastaFiscald_ / "Implantacao.ini", log_).API;
  errada.Senha += "0";
  EXPECT_FALSE(Cliente(errada)->StatusAPI());
  log_.Flush();
  EXPECT_EQ(ReadWholeFile(platform::PathFromUtf8(log_.NomeLog())).find(errada.Senha), std::string::npos)
      << "a senha foi ao log";

  ASSERT_TRUE(cliente_->StatusAPI());
  EXPECT_TRUE(cliente_->FinalizaAPI());
  // The stand-in removes its port file as it ends.
  EXPECT_TRUE(EsperaAte([&] { return !std::filesystem::exists(pastaFiscald_ / "fiscald.porta"); }, 20s));
  EXPECT_FALSE(cliente_->StatusAPI());
}

}  // namespace
