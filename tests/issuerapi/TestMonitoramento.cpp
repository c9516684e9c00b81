#include <functional>

#include "ApiTest.h"

namespace {

// One monitoring operation as the failure table sees it.
struct Operacao {
  const char* nome;
  const char* caminho;
  const char* tratador;
  const char* textoFalha;
  const char* prefixo;                     // null: never raises
  const char* corpoTipoErrado;             // null: the answer is not read
  std::function<bool(TNFCEApi&)> executa;  // whether the success value came back
};

void PrintTo(const Operacao& operacao, std::ostream* saida) { *saida << operacao.nome; }

const Operacao kOperacoes[] = {
    {"StatusAPI", "/api/statusAPI", "Status_API", "Consulta Status API não realizada. Código HTTP:",
     "Falha ao consultar status do sistema emissor:\r\n", nullptr, [](TNFCEApi& a) { return a.StatusAPI(); }},
    {"ConsultaAPI", "/api/consultarStatus", "Consulta_Status_API", "Consulta Status API não realizada. Código HTTP:",
     "Falha ao consultar o sistema emissor: ", R"({"error":"e","retornoStatus":"x"})",
     [](TNFCEApi& a) { return a.ConsultaAPI(TConsultaStatusRequest()) != nullptr; }},
    {"ConsultaStatusEmissaoEmpresas", "/api/statusEmissaoEmpresas", "METODO_STATUS_EMISSAO_EMPRESAS",
     "Não foi possível obter os status de emissão das filiais. Código HTTP:", "Falha ao consultar o sistema emissor: ",
     R"({"error":"e","retornoStatusEmissao":"x"})",
     [](TNFCEApi& a) { return a.ConsultaStatusEmissaoEmpresas() != nullptr; }},
    {"FinalizaAPI", "/api/finalizarApi", "METODO_FINALIZAR_API",
     "Não foi possível finalizar o sistema emissor. Código HTTP:", nullptr, nullptr,
     [](TNFCEApi& a) { return a.FinalizaAPI(); }},
    {"ProcessosEmExecucao", "/api/processosEmExecucao", "METODO_PROCESSOS_EM_EXECUCAO",
     "Não foi possível obter os processos em execução. Código HTTP:", "Falha ao consultar o sistema emissor: ",
     R"({"error":"e","processosEmExecucao":"talvez"})", [](TNFCEApi& a) { return a.ProcessosEmExecucao() != nullptr; }},
    {"InformacoesSistema", "/api/informacoesSistema", "METODO_INFORMACOES_SISTEMA",
     "Não foi possível obter informações do sistema. Código HTTP:", "Falha ao consultar o sistema emissor: ",
     R"({"error":"e","retornoValidacao":[]})", [](TNFCEApi& a) { return a.InformacoesSistema() != nullptr; }},
    {"ArmazenamentoAPI", "/api/consultarArmazenamentoDisco", "ESPACO_DISCO_LIVRE",
     "Consulta de armazenamento realizada. Código HTTP:", "Falha ao consultar armazenamento:\r\n", nullptr,
     [](TNFCEApi& a) { return a.ArmazenamentoAPI(); }},
    {"ArmazenamentoDiscAPI", "/api/consultarArmazenamentoDisco", "ESPACO_DISCO_LIVRE",
     "Não foi possível realizar consulta de armazenamento. Código HTTP:", "Falha ao consultar armazenamento:\r\n",
     R"({"error":"e","quantidadeArmazenamento":"muito"})",
     [](TNFCEApi& a) { return a.ArmazenamentoDiscAPI() != nullptr; }},
};

class OperationFaults : public ApiTest, public ::testing::WithParamInterface<Operacao> {
 protected:
  const Operacao& op = GetParam();
  std::string Motivo() const { return std::string("Falha no método: ") + op.tratador + ". Motivo:\r\n"; }
  void Responde(int status, const std::string& corpo) { servidor.Answer(Caminho(op.caminho), status, corpo); }
};

TEST_P(OperationFaults, Success) {
  Responde(200, op.corpoTipoErrado ? "{}" : "");
  EXPECT_TRUE(op.executa(api));
  const RecordedRequest pedido = servidor.RequestsTo(Caminho(op.caminho)).at(0);
  EXPECT_EQ(pedido.method, "POST");
  EXPECT_EQ(pedido.Header("Authorization"), "Bearer " + kTokenDeTeste);
  EXPECT_EQ(pedido.Header("Content-Type"), "application/json");
  EXPECT_EQ(ContaLinhas("ERRO"), 0u) << Log();
}

TEST_P(OperationFaults, NoAnswerGivesFalseAndTwoLines) {
  api.SetUrlBase(ScriptedHttpServer::UnusedBaseUrl("/nfceapi"));
  EXPECT_FALSE(op.executa(api));
  EXPECT_EQ(ContaLinhas(Motivo()), 1u);
  // The operation that never raises does not look for an error text either.
  EXPECT_EQ(ContaLinhas("DEBUG  : [TNFCEApi                        ] Tratando falha na leitura do Json:\r\n"),
            op.prefixo ? 1u : 0u);
}

TEST_P(OperationFaults, StatusBelow500GivesFalseWithItsLine) {
  Responde(404, R"({"error":"nao achei"})");
  EXPECT_FALSE(op.executa(api));
  EXPECT_EQ(ContaLinhas(std::string("ERRO   : [TNFCEApi                        ] ") + op.textoFalha + "404Not Found"),
            1u)
      << Log();
  EXPECT_EQ(ContaLinhas(Motivo()), 0u);
}

TEST_P(OperationFaults, Status500WithAJsonObjectRaisesWithThePrefix) {
  Responde(500, R"({"error":"busy","error_description":"x"})");
  if (!op.prefixo) {
    EXPECT_FALSE(op.executa(api));
    EXPECT_EQ(ContaLinhas(Motivo() + "Erro HTTP 500: Internal Server Error"), 1u);
    return;
  }
  try {
    op.executa(api);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string(op.prefixo) + "busy");
    EXPECT_EQ(e.ClassName(), "Exception");
  }
  EXPECT_EQ(api.MsgErro(), "busy");
  EXPECT_EQ(ContaLinhas(Motivo() + "Erro HTTP 500: Internal Server Error"), 1u);
  EXPECT_EQ(ContaLinhas(Motivo() + "busy"), 1u);
}

TEST_P(OperationFaults, Status500WithoutAJsonObjectGivesFalse) {
  for (const char* corpo : {"", "pane geral", "[1,2]"}) {
    Responde(503, corpo);
    EXPECT_FALSE(op.executa(api)) << corpo;
  }
  EXPECT_EQ(ContaLinhas(Motivo() + "Erro HTTP 503: Service Unavailable"), 3u);
}

TEST_P(OperationFaults, SuccessWithABodyThatIsNoObject) {
  for (const char* corpo : {"", "oops", "[]"}) {
    Responde(200, corpo);
    // Operations that do not read the answer succeed whatever it holds.
    EXPECT_EQ(op.executa(api), op.corpoTipoErrado == nullptr) << corpo;
  }
  EXPECT_EQ(ContaLinhas(Motivo() + "The input value is not a valid Object"), op.corpoTipoErrado ? 3u : 0u);
}

TEST_P(OperationFaults, SuccessWithAValueOfTheWrongTypeRaises) {
  if (!op.corpoTipoErrado) {
    // The answer is not read, so nothing in it can be of the wrong kind.
    Responde(200, R"({"error":"e","sucesso":"talvez"})");
    EXPECT_TRUE(op.executa(api));
    return;
  }
  Responde(200, op.corpoTipoErrado);
  try {
    op.executa(api);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string(op.prefixo) + "e");
  }
}

INSTANTIATE_TEST_SUITE_P(Monitoring, OperationFaults, ::testing::ValuesIn(kOperacoes),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---- Each operation's own answer ----

using MonitoringOperationsTest = ApiTest;

TEST_F(MonitoringOperationsTest, StatusApiTextsOnEntryAndAfterPreparation) {
  servidor.Answer(Caminho("/api/statusAPI"), 200, "");
  EXPECT_TRUE(api.StatusAPI());
  const std::string tudo = Log();
  const auto entrada = tudo.find("] Status API\r\n");
  const auto consultando = tudo.find("] Consultando método: " + servidor.BaseUrl("/nfceapi/api/statusAPI"));
  const auto aposPreparo = tudo.find("] Consultou Status API\r\n");
  ASSERT_NE(entrada, std::string::npos);
  ASSERT_NE(consultando, std::string::npos);
  ASSERT_NE(aposPreparo, std::string::npos);
  EXPECT_LT(entrada, consultando);
  EXPECT_LT(consultando, aposPreparo);
}

TEST_F(MonitoringOperationsTest, StatusApi204GivesFalse) {
  servidor.Answer(Caminho("/api/statusAPI"), 204, "");
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(ContaLinhas("Consulta Status API não realizada. Código HTTP:204No Content"), 1u);
}

TEST_F(MonitoringOperationsTest, StatusEmissaoOfTheBranches) {
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 200,
                  R"({"retornoValidacao":{"dadosValidos":true,"mensagens":[],"sucesso":true},
                      "retornoStatusEmissao":[
                        {"cnpj":"11222333000181","empresa":"Loja Centro","statusEmissao":1,"tipoAmbiente":1,
                         "vencimentoCertificado":"31/12/2027","quantidadeNotasContingencia":0},
                        {"cnpj":"11222333000262","empresa":"Loja Sul","statusEmissao":2,"tipoAmbiente":2,
                         "vencimentoCertificado":"01/02/2027","quantidadeNotasContingencia":7}]})");
  const auto resposta = api.ConsultaStatusEmissaoEmpresas();
  ASSERT_NE(resposta, nullptr);
  ASSERT_NE(resposta->retornoValidacao(), nullptr);
  EXPECT_TRUE(resposta->retornoValidacao()->sucesso());
  ASSERT_EQ(resposta->retornoStatusEmissao().size(), 2u);
  const TRetornoStatusEmissao& sul = *resposta->retornoStatusEmissao()[1];
  EXPECT_EQ(sul.cnpj(), "11222333000262");
  EXPECT_EQ(sul.empresa(), "Loja Sul");
  EXPECT_EQ(sul.statusEmissao(), 2);
  EXPECT_EQ(sul.tipoAmbiente(), 2);
  EXPECT_EQ(sul.vencimentoCertificado(), "01/02/2027");
  EXPECT_EQ(sul.quantidadeNotasContingencia(), 7);
  EXPECT_EQ(servidor.RequestsTo(Caminho("/api/statusEmissaoEmpresas")).at(0).body, "");
}

TEST_F(MonitoringOperationsTest, StatusEmissaoWithoutBranches) {
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 200,
                  R"({"retornoValidacao":{"sucesso":true},"retornoStatusEmissao":[]})");
  const auto resposta = api.ConsultaStatusEmissaoEmpresas();
  ASSERT_NE(resposta, nullptr);
  EXPECT_TRUE(resposta->retornoValidacao()->sucesso());
  EXPECT_TRUE(resposta->retornoStatusEmissao().empty());
}

TEST_F(MonitoringOperationsTest, InformationWithoutValidationStaysWithoutIt) {
  servidor.Answer(Caminho("/api/informacoesSistema"), 200,
                  R"({"versao":"3.2.1.0","melhorHorarioAtualizacaoSistema":"22:30:00"})");
  const auto resposta = api.InformacoesSistema();
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoValidacao(), nullptr);
  EXPECT_EQ(resposta->versao(), "3.2.1.0");
  EXPECT_EQ(resposta->melhorHorarioAtualizacaoSistema(), "22:30:00");
}

TEST_F(MonitoringOperationsTest, RunningProcesses) {
  servidor.Answer(Caminho("/api/processosEmExecucao"), 200,
                  R"({"processosEmExecucao":true,"processos":"Sincronizando notas"})");
  const auto resposta = api.ProcessosEmExecucao();
  ASSERT_NE(resposta, nullptr);
  EXPECT_TRUE(resposta->processosEmExecucao());
  EXPECT_EQ(resposta->processos(), "Sincronizando notas");
}

TEST_F(MonitoringOperationsTest, StorageSendsAnEmptyObjectAndReadsTheBody) {
  servidor.Answer(Caminho("/api/consultarArmazenamentoDisco"), 200,
                  R"({"armazenamentoLocal":"C:","nomeMaquinaAPI":"CAIXA01","quantidadeArmazenamento":12.5})");
  const auto resposta = api.ArmazenamentoDiscAPI();
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->QuantidadeArmazenamento(), 12.5);
  EXPECT_EQ(resposta->NomeArmazenamentoAPI(), "CAIXA01");
  EXPECT_EQ(resposta->ArmazenamentoLocal(), "C:");
  EXPECT_EQ(servidor.RequestsTo(Caminho("/api/consultarArmazenamentoDisco")).at(0).body,
            R"({"armazenamentoLocal":"","nomeMaquinaAPI":"","quantidadeArmazenamento":0})");
  EXPECT_EQ(ContaLinhas("Consultou Armazenamento"), 1u);
}

TEST_F(MonitoringOperationsTest, ConsultaApiSendsTheCallersCnpj) {
  servidor.Answer(Caminho("/api/consultarStatus"), 200,
                  R"({"retornoStatus":{"statusSefaz":107,"tipoAmbiente":2},"versaoAPI":"1.4"})");
  TConsultaStatusRequest pedido;
  pedido.Setcnpj("11222333000181");
  const auto resposta = api.ConsultaAPI(pedido);
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoStatus()->statusSefaz(), 107);
  EXPECT_EQ(resposta->retornoStatus()->tipoAmbiente(), 2);
  ASSERT_NE(resposta->retornoValidacao(), nullptr);
  EXPECT_EQ(resposta->versaoAPI(), "1.4");
  EXPECT_EQ(servidor.RequestsTo(Caminho("/api/consultarStatus")).at(0).body, R"({"cnpj":"11222333000181"})");
  EXPECT_EQ(pedido.cnpj(), "11222333000181");
}

TEST_F(MonitoringOperationsTest, AcceptedFinalizaGivesTrue) {
  servidor.Answer(Caminho("/api/finalizarApi"), 200, "Finalizando");
  EXPECT_TRUE(api.FinalizaAPI());
  EXPECT_EQ(ContaLinhas("Finaliza API METODO_FINALIZAR_API"), 1u);
}

}  // namespace
