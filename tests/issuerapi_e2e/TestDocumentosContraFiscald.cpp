#include "AmbienteFiscald.h"
#include "EstadoFiscald.h"
#include "ManualClock.h"
#include "NFCeCompleta.h"
#include "foundation/Util.LogArquivo.h"
#include "issuerapi/Service.NFCEApi.h"
#include "platform/Platform.Paths.h"

namespace {

const std::string kCnpjCentro = "11222333000181";
const std::string kCnpjSul = "11222333000262";  // in contingency

// The client, on its own log and clock, against a stand-in with one branch emitting normally and
// one in contingency.
class DocumentsAgainstFiscald : public FiscaldTest {
 protected:
  void SetUp() override {
    FiscaldTest::SetUp();
    EstadoFiscald()
        .Versao("3.1.0.7")
        .Filial({kCnpjCentro, "Loja Centro", 1, 1, "31/12/2027", 0})
        .Filial({kCnpjSul, "Loja Sul", 2, 2, "01/02/2027", 0})
        .GravaEm(pasta_.path());
    Inicia();
    // The credentials are drawn by the fixture's SetUp, so the client is made afterwards.
    cliente = std::make_unique<TNFCEApi>(
        TImplantacao::Api{credenciais_.Cliente, credenciais_.Segredo, credenciais_.Usuario, credenciais_.Senha},
        relogio, log);
    cliente->SetUrlBase("http://127.0.0.1:" + std::to_string(porta_) + "/nfceapi");
  }

  std::unique_ptr<TNfce> Documento(const std::string& cnpj, double numero) {
    auto nfce = NFCeCompleta();
    nfce->SetcnpjEmitente(cnpj);
    nfce->cabecalho()->SetnumeroDocumento(numero);
    return nfce;
  }

  std::string LogCliente() {
    log.Flush();
    return ReadWholeFile(platform::PathFromUtf8(log.NomeLog()));
  }

  ManualClock relogio{EncodeDateTime({2026, 3, 10, 9, 30, 0, 0})};
  TLogArquivo log{"Teste", pasta_ / "log-cliente", relogio};
  std::unique_ptr<TNFCEApi> cliente;
};

TEST_F(DocumentsAgainstFiscald, SendsQueriesByKeyCancelsAndQueriesAgain) {
  const auto documento = Documento(kCnpjCentro, 501);
  const auto envio = cliente->EnviarNFCE(*documento);
  ASSERT_NE(envio, nullptr);
  ASSERT_TRUE(envio->retornoValidacao()->sucesso()) << envio->ToJsonString();
  const TRetornoEnvioNfce& retorno = *envio->retornoEnvioNfce();
  const std::string chave = retorno.chaveAcesso();
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(6, 14), kCnpjCentro);
  EXPECT_EQ(chave.substr(22, 3), "001");
  EXPECT_EQ(chave.substr(25, 9), "000000501");
  EXPECT_EQ(retorno.codigoStatusSefaz(), 100);
  EXPECT_FALSE(retorno.protocolo().empty());
  EXPECT_GT(retorno.dataHoraProtocolo(), 0);

  const auto consulta = cliente->ConsultarNota(kCnpjCentro, chave, false, false);
  ASSERT_NE(consulta, nullptr);
  ASSERT_NE(consulta->retornoConsulta(), nullptr);
  EXPECT_EQ(consulta->retornoConsulta()->chaveAcesso(), chave);
  EXPECT_EQ(consulta->retornoConsulta()->protocolo(), retorno.protocolo());
  EXPECT_EQ(consulta->retornoConsulta()->codigoStatusSefaz(), 100);
  const int statusAutorizada = consulta->retornoConsulta()->statusNota();

  TCancelamentoNFCE pedido;
  pedido.Setcnpj(kCnpjCentro);
  pedido.SetchaveAcesso(chave);
  pedido.Setprotocolo(retorno.protocolo());
  pedido.SetJustificativa("Cliente desistiu da compra no caixa");
  const auto cancelamento = cliente->CancelarNFCE(pedido);
  ASSERT_NE(cancelamento, nullptr);
  ASSERT_TRUE(cancelamento->retornoValidacao()->sucesso()) << cancelamento->ToJsonString();
  EXPECT_EQ(cancelamento->retornoCancelamentoNfce()->codigoStatusSefaz(), 135);
  EXPECT_GT(cancelamento->retornoCancelamentoNfce()->dataHoraProtocolo(), 0);

  const auto depois = cliente->ConsultarNotaPeloNumeroESerie(kCnpjCentro, "501", "1", true, false);
  ASSERT_NE(depois, nullptr);
  ASSERT_NE(depois->retornoConsulta(), nullptr);
  EXPECT_EQ(depois->retornoConsulta()->chaveAcesso(), chave);
  EXPECT_NE(depois->retornoConsulta()->statusNota(), statusAutorizada);
  EXPECT_EQ(depois->retornoConsulta()->codigoStatusSefaz(), 135);
  EXPECT_EQ(depois->retornoConsulta()->xmlNota(), "");

  // A second cancellation is refused by the issuer, not by the transport.
  const auto deNovo = cliente->CancelarNFCE(pedido);
  ASSERT_NE(deNovo, nullptr);
  EXPECT_FALSE(deNovo->retornoValidacao()->sucesso());
}

TEST_F(DocumentsAgainstFiscald, ContingencyListsAltersDeletesAndResends) {
  const auto envio = cliente->EnviarNFCE(*Documento(kCnpjSul, 7));
  ASSERT_NE(envio, nullptr);
  const std::string chave = envio->retornoEnvioNfce()->chaveAcesso();
  ASSERT_FALSE(chave.empty());
  ASSERT_NE(cliente->EnviarNFCE(*Documento(kCnpjSul, 8)), nullptr);

  const auto lista = cliente->ConsultarStatusContingencia(kCnpjSul, 0, "1");
  ASSERT_NE(lista, nullptr);
  ASSERT_EQ(lista->retornoStatusNota().size(), 2u);
  EXPECT_EQ(lista->retornoStatusNota()[0]->chaveAcesso(), chave);
  EXPECT_GT(lista->version(), 0);
  ASSERT_NE(cliente->ConsultarStatusContingencia(kCnpjCentro, 0, "1"), nullptr);
  EXPECT_TRUE(cliente->ConsultarStatusContingencia(kCnpjCentro, 0, "1")->retornoStatusNota().empty());

  const std::string novaChave = chave.substr(0, 43) + (chave.back() == '9' ? "0" : "9");
  const auto alteracao = cliente->AlterarNotaRejeitada(kCnpjSul, chave, novaChave);
  ASSERT_NE(alteracao, nullptr);
  EXPECT_TRUE(alteracao->retornoValidacao()->sucesso());

  const auto reenvio = cliente->ReenviarEmailSMS(kCnpjSul, {novaChave, chave}, {});
  ASSERT_NE(reenvio, nullptr);
  ASSERT_EQ(reenvio->retornoReenvioEmailSms().size(), 2u);
  EXPECT_TRUE(reenvio->retornoReenvioEmailSms()[0]->dadosValidos());
  EXPECT_EQ(reenvio->retornoReenvioEmailSms()[0]->destinatario(), "cliente@exemplo.com.br");
  EXPECT_FALSE(reenvio->retornoReenvioEmailSms()[1]->dadosValidos());  // the old key is gone

  const auto exclusao = cliente->ExcluirNotaRejeitada(kCnpjSul, novaChave);
  ASSERT_NE(exclusao, nullptr);
  EXPECT_TRUE(exclusao->retornoValidacao()->sucesso());
  ASSERT_NE(exclusao->retornoInutilizacao(), nullptr);
  EXPECT_FALSE(exclusao->retornoInutilizacao()->protocolo().empty());
  const auto listaDepois = cliente->ConsultarStatusContingencia(kCnpjSul, 0, "1");
  ASSERT_NE(listaDepois, nullptr);
  EXPECT_EQ(listaDepois->retornoStatusNota().size(), 1u);
  ASSERT_EQ(listaDepois->retornoInutilizacoes().size(), 1u);
  EXPECT_EQ(listaDepois->retornoInutilizacoes()[0]->numeroInicial(), 7);
}

TEST_F(DocumentsAgainstFiscald, CompaniesAndUsersKeptWithoutSecrets) {
  TEmpresa empresa;
  empresa.Setcnpj(kCnpjCentro);
  empresa.SetrazaoSocial("Mercado Exemplo Ltda");
  empresa.Setcsc("CSC-E2E-SECRETO");
  empresa.SetidToken("000001");
  const auto cadastro = cliente->CadastrarEmpresa(empresa);
  ASSERT_NE(cadastro, nullptr);
  EXPECT_TRUE(cadastro->retornoValidacao()->sucesso());
  EXPECT_FALSE(cadastro->requerConfiguracao());
  EXPECT_GT(cadastro->retornoObjeto()->id(), 0);

  const auto achada = cliente->BuscaEmpresaPorCNPJ(kCnpjCentro);
  ASSERT_NE(achada, nullptr);
  EXPECT_EQ(achada->razaoSocial(), "Mercado Exemplo Ltda");
  EXPECT_EQ(achada->csc(), "");
  EXPECT_EQ(cliente->BuscaEmpresaPorCNPJ("99888777000166"), nullptr);

  TUsuario usuario;
  usuario.Setlogin("caixa/01?");
  usuario.Setnome("Caixa Um");
  usuario.Setsenha("SENHA-E2E-77");
  usuario.SetconfirmacaoSenha("SENHA-E2E-77");
  auto permissao = std::make_unique<TPermissoes>();
  permissao->Setfuncionalidade("EMISSAO");
  permissao->SetacessoTotal(true);
  usuario.permissoes().push_back(std::move(permissao));
  const auto cadastrado = cliente->CadastrarUsuario(usuario);
  ASSERT_NE(cadastrado, nullptr);
  EXPECT_EQ(cadastrado->senha(), "");

  const auto buscado = cliente->BuscaUsuarioPorLogin("caixa/01?");
  ASSERT_NE(buscado, nullptr);
  EXPECT_EQ(buscado->nome(), "Caixa Um");
  ASSERT_EQ(buscado->permissoes().size(), 1u);
  EXPECT_TRUE(buscado->permissoes()[0]->acessoTotal());
  EXPECT_EQ(cliente->BuscaUsuarioPorLogin("ninguem"), nullptr);

  // Neither the client's log nor the issuer's files hold the secrets.
  for (const std::string& segredo : {std::string("CSC-E2E-SECRETO"), std::string("SENHA-E2E-77")}) {
    EXPECT_EQ(LogCliente().find(segredo), std::string::npos) << segredo;
    EXPECT_EQ(Log().find(segredo), std::string::npos) << segredo;
    EXPECT_EQ(ReadWholeFile(pasta_ / "fiscald-registros.json").find(segredo), std::string::npos) << segredo;
  }
}

TEST_F(DocumentsAgainstFiscald, RecordsSurviveARestart) {
  const auto envio = cliente->EnviarNFCE(*Documento(kCnpjCentro, 900));
  ASSERT_NE(envio, nullptr);
  const std::string chave = envio->retornoEnvioNfce()->chaveAcesso();
  EXPECT_TRUE(cliente->FinalizaAPI());
  ASSERT_EQ(processo_->EsperaTermino(std::chrono::seconds(20)), 0);

  Inicia();
  cliente->SetUrlBase("http://127.0.0.1:" + std::to_string(porta_) + "/nfceapi");
  const auto consulta = cliente->ConsultarNota(kCnpjCentro, chave, true, true);
  ASSERT_NE(consulta, nullptr);
  ASSERT_NE(consulta->retornoConsulta(), nullptr);
  EXPECT_EQ(consulta->retornoConsulta()->protocolo(), envio->retornoEnvioNfce()->protocolo());
  // The same number cannot be used again after the restart either.
  const auto repetido = cliente->EnviarNFCE(*Documento(kCnpjCentro, 900));
  ASSERT_NE(repetido, nullptr);
  EXPECT_FALSE(repetido->retornoValidacao()->sucesso());
}

}  // namespace
