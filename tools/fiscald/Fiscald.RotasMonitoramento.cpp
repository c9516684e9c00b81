/*
 * Answers questions about the running issuer from its current state, the disk and the machine
 * name, and takes the request to stop. The handlers check the body first and return at once when
 * that check fails, because the refusal is by then in res. Those that report state take a single
 * reading of ctx.Estado and build ordered JSON from it, so keys go out in the order written here.
 * The stop request differs in that its answer must be filled in before ctx.Finaliza is called.
 */
#include "Fiscald.RotasMonitoramento.h"

#include <algorithm>
#include <cmath>

#include "Fiscald.Respostas.h"
#include "foundation/Util.Funcoes.Texto.h"
#include "platform/Platform.Machine.h"
#include "platform/Platform.Paths.h"

namespace {

// Binary gigabytes: 1,073,741,824 bytes count as 1 GB, so figures come out lower than with decimal
// units.
constexpr double kBytesPorGB = 1024.0 * 1024.0 * 1024.0;
constexpr int kEmissaoNormal = 1;
constexpr int kSefazDisponivel = 1;
constexpr int kSefazIndisponivel = 2;

// A branch's status part; SEFAZ counts as reachable while the branch emits normally.
JsonOrdenado RetornoStatus(const TFilial& filial, TDateTime hoje) {
  // A branch whose day count has no value reports 0 days, which a client cannot tell from a count
  // of 0. The contingency flag follows from the quantity: 3 notes give flag 1 with quantity 3, and
  // none give 0 and 0.
  return JsonOrdenado{{"diasVencimentoCertificado", filial.DiasParaVencimento(hoje).value_or(0)},
                      {"statusEmissao", filial.StatusEmissao},
                      {"statusNotasContingencia", filial.QuantidadeNotasContingencia > 0 ? 1 : 0},
                      {"quantidadeNotasContingencia", filial.QuantidadeNotasContingencia},
                      {"statusSefaz", filial.StatusEmissao == kEmissaoNormal ? kSefazDisponivel : kSefazIndisponivel},
                      {"tipoAmbiente", filial.TipoAmbiente}};
}

}  // namespace

void RotaStatusApi(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!AceitaCorpoSemDados(req, res)) return;
  const TEstadoEmissor estado = ctx.Estado.Atual();
  RespondeJson(res, 200,
               JsonOrdenado{{"retornoStatus", nullptr},
                            {"retornoValidacao", RetornoValidacao(true, {"Sistema emissor em operação."})},
                            {"versaoAPI", estado.Versao}});
}

void RotaConsultarStatus(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoObjeto(req, res);
  if (!corpo) return;
  const auto cnpj = corpo->find("cnpj");
  // The type is tested before get<std::string>() is reached below, since that call throws on a
  // JSON number or null.
  if (cnpj == corpo->end() || !cnpj->is_string()) {
    RespondeErro(res, 400, "invalid_request", "Campo cnpj ausente ou inválido.");
    return;
  }
  // This local copy has to outlive the search: the iterator found below points into its Filiais,
  // and the version in the answer comes from the same reading.
  const TEstadoEmissor estado = ctx.Estado.Atual();
  // Both sides are reduced to digits before they are compared, so "12.345/0001" and "123450001"
  // name the same branch whichever way the state file writes it.
  const std::string procurado = TFuncoesTexto().SoNumero(cnpj->get<std::string>());
  const auto filial = std::find_if(estado.Filiais.begin(), estado.Filiais.end(), [&](const TFilial& f) {
    // Without the empty test, a request with no digits at all would match a branch whose own
    // number has none.
    return !procurado.empty() && TFuncoesTexto().SoNumero(f.Cnpj) == procurado;
  });
  if (filial == estado.Filiais.end()) {
    // The request was well formed, so an unknown branch is reported inside the envelope with
    // status 200, unlike the 400 for a missing field.
    RespondeJson(res, 200,
                 JsonOrdenado{{"retornoStatus", nullptr},
                              {"retornoValidacao", RetornoValidacao(false, {"CNPJ não atendido por este emissor."})},
                              {"versaoAPI", estado.Versao}});
    return;
  }
  RespondeJson(res, 200,
               JsonOrdenado{{"retornoStatus", RetornoStatus(*filial, ctx.Relogio.Today())},
                            {"retornoValidacao", RetornoValidacao(true)},
                            {"versaoAPI", estado.Versao}});
}

void RotaStatusEmissaoEmpresas(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!AceitaCorpoSemDados(req, res)) return;
  // Made an array explicitly so that an issuer without branches answers [] instead of null.
  JsonOrdenado filiais = JsonOrdenado::array();
  for (const TFilial& filial : ctx.Estado.Atual().Filiais) filiais.push_back(FilialParaJson(filial));
  RespondeJson(res, 200, JsonOrdenado{{"retornoValidacao", RetornoValidacao(true)}, {"retornoStatusEmissao", filiais}});
}

void RotaProcessosEmExecucao(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!AceitaCorpoSemDados(req, res)) return;
  const TEstadoEmissor estado = ctx.Estado.Atual();
  RespondeJson(res, 200,
               JsonOrdenado{{"processosEmExecucao", estado.ProcessosEmExecucao}, {"processos", estado.Processos}});
}

void RotaInformacoesSistema(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!AceitaCorpoSemDados(req, res)) return;
  const TEstadoEmissor estado = ctx.Estado.Atual();
  RespondeJson(res, 200,
               JsonOrdenado{{"retornoValidacao", RetornoValidacao(true)},
                            {"versao", estado.Versao},
                            {"melhorHorarioAtualizacaoSistema", estado.MelhorHorarioAtualizacaoSistema}});
}

void RotaConsultarArmazenamentoDisco(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!AceitaCorpoSemDados(req, res)) return;
  std::error_code erro;
  // The overload with an error code reports failure through erro instead of throwing, so the
  // handler can log the folder and choose its own answer.
  const std::filesystem::space_info espaco = std::filesystem::space(ctx.Pasta, erro);
  if (erro) {
    ctx.Log.Erro("Não foi possível consultar o espaço livre de " + platform::Utf8FromPath(ctx.Pasta) + ": " +
                 erro.message());
    RespondeErro(res, 500, "server_error", "Não foi possível consultar o armazenamento.");
    return;
  }
  // Uses the space available to this process, which can be less than all free blocks, and rounds
  // to two decimals: 1264 MB is 1.234375 GB, times 100 is 123.4375, rounded 123, reported as 1.23.
  const double livreGB = std::round(static_cast<double>(espaco.available) / kBytesPorGB * 100.0) / 100.0;
  RespondeJson(res, 200,
               JsonOrdenado{{"armazenamentoLocal", platform::Utf8FromPath(ctx.Pasta)},
                            {"nomeMaquinaAPI", platform::HostName()},
                            {"quantidadeArmazenamento", livreGB}});
}

void RotaFinalizarApi(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!AceitaCorpoSemDados(req, res)) return;
  ctx.Log.Info("Pedido de finalização recebido: o servidor será encerrado.");
  // Tells the client not to reuse a connection that is about to go away.
  res.set_header("Connection", "close");
  RespondeJson(res, 200, JsonOrdenado{{"retornoValidacao", RetornoValidacao(true, {"Sistema emissor finalizando."})}});
  // The HTTP layer sends res after this handler returns, so Finaliza has to start the end and come
  // back; ending the process inside the call would lose the answer.
  ctx.Finaliza();
}
