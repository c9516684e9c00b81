#include "AmbienteFiscald.h"
#include "EstadoFiscald.h"
#include "ManualClock.h"
#include "issuerapi/Service.NFCEApi.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

class ClientAgainstFiscald : public FiscaldTest {};

TEST_F(ClientAgainstFiscald, TokenStatusBranchesRefusedTokenAndFinalize) {
  EstadoFiscald()
      .Versao("3.1.0.7")
      .MelhorHorarioAtualizacao("23:00:00")
      .Filial({"11222333000181", "Loja Centro", 1, 1, "31/12/2027", 0})
      .Filial({"11222333000262", "Loja Sul", 2, 2, "01/02/2027", 4})
      .GravaEm(pasta_.path());
  Inicia();
  ManualClock relogio(EncodeDateTime({2026, 3, 10, 9, 30, 0, 0}));
  TLogArquivo log("Teste", pasta_ / "log-cliente", relogio);
  TNFCEApi api({credenciais_.Cliente, credenciais_.Segredo, credenciais_.Usuario, credenciais_.Senha}, relogio, log);
  api.SetUrlBase("http://127.0.0.1:" + std::to_string(porta_) + "/nfceapi");

  EXPECT_TRUE(api.StatusAPI());

  const auto filiais = api.ConsultaStatusEmissaoEmpresas();
  ASSERT_NE(filiais, nullptr);
  ASSERT_NE(filiais->retornoValidacao(), nullptr);
  EXPECT_TRUE(filiais->retornoValidacao()->sucesso());
  ASSERT_EQ(filiais->retornoStatusEmissao().size(), 2u);
  const TRetornoStatusEmissao& centro = *filiais->retornoStatusEmissao()[0];
  const TRetornoStatusEmissao& sul = *filiais->retornoStatusEmissao()[1];
  EXPECT_EQ(centro.cnpj(), "11222333000181");
  EXPECT_EQ(centro.statusEmissao(), 1);
  EXPECT_EQ(centro.tipoAmbiente(), 1);
  EXPECT_EQ(sul.empresa(), "Loja Sul");
  EXPECT_EQ(sul.statusEmissao(), 2);
  EXPECT_EQ(sul.tipoAmbiente(), 2);
  EXPECT_EQ(sul.vencimentoCertificado(), "01/02/2027");
  EXPECT_EQ(sul.quantidadeNotasContingencia(), 4);

  const auto informacoes = api.InformacoesSistema();
  ASSERT_NE(informacoes, nullptr);
  EXPECT_EQ(informacoes->versao(), "3.1.0.7");
  const auto processos = api.ProcessosEmExecucao();
  ASSERT_NE(processos, nullptr);
  EXPECT_FALSE(processos->processosEmExecucao());

  // A token the issuer never granted is refused.
  TRESTClient client;
  TRESTRequest request;
  TRESTResponse response;
  request.SetClient(&client);
  request.SetResponse(&response);
  client.SetBaseURL(api.UrlBase() + "/api/statusAPI");
  request.AddParameter("Authorization", "Bearer nao-concedido", TRESTRequestParameterKind::HttpHeader);
  request.AddBody("", "application/json");
  request.Execute();
  EXPECT_EQ(response.StatusCode(), 401);
  EXPECT_NE(response.Content().find("invalid_token"), std::string::npos);

  EXPECT_TRUE(api.FinalizaAPI());
  EXPECT_EQ(processo_->EsperaTermino(std::chrono::seconds(20)), 0);
  EXPECT_FALSE(api.StatusAPI());

  log.Flush();
  const std::string registro = ReadWholeFile(platform::PathFromUtf8(log.NomeLog()));
  for (const std::string& segredo : {credenciais_.Segredo, credenciais_.Senha, credenciais_.Cliente})
    EXPECT_EQ(registro.find(segredo), std::string::npos);
}

}  // namespace
