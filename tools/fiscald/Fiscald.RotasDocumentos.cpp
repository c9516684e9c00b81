/*
 * Issues, cancels, queries, renumbers by key, removes and resends fiscal documents held in the
 * issuer's records. Each handler checks the body against its contract, returns at once when that
 * gives nothing, and does its search and change inside a single Le or Altera call. A document
 * starts as authorised or in contingency; an authorised one can be cancelled, and removal either
 * erases the document or keeps it with its number marked as given up. Results leave the lock as
 * copies or finished JSON, and business refusals go out with status 200 through RespondeRecusa.
 */
#include "Fiscald.RotasDocumentos.h"

#include <algorithm>
#include <cmath>

#include "Fiscald.Contrato.h"
#include "Fiscald.Respostas.h"
#include "fiscal/Util.Funcoes.Fiscais.h"
#include "foundation/Util.DataTexto.h"
#include "foundation/Util.Funcoes.Texto.h"
#include "foundation/Util.Utf8.h"

namespace {

using Json = nlohmann::json;

// Kept as text because tipoEmissao arrives as text and this value goes straight into the access
// key.
constexpr const char* kEmissaoContingencia = "9";
constexpr int kSefazAutorizado = 100;
constexpr int kSefazInutilizado = 102;
constexpr int kSefazEventoRegistrado = 135;
// Continues the status values 1 to 3 of the records header and is stored in the same field, so it
// must stay different from them. DescricaoSefaz and CodigoSefaz handle it in their default branch.
constexpr int kNotaInutilizada = 4;
constexpr std::size_t kJustificativaMinima = 15, kJustificativaMaxima = 255;

// ---- Contracts ----

const TContrato kQualquerObjeto{};
const TContrato kEnderecoNFCe{{"cep", TTipoContrato::Numero}, {"codigoMunicipio", TTipoContrato::Numero}};
const TContrato kCabecalho{{"codigoUfEmitente", TTipoContrato::Numero},
                           {"dataEmissao", TTipoContrato::DataTexto},
                           {"modelo", TTipoContrato::Texto},
                           {"numeroDocumento", TTipoContrato::Numero},
                           {"serie", TTipoContrato::Numero},
                           {"tipoEmissao", TTipoContrato::Texto},
                           {"regerada", TTipoContrato::Booleano}};
const TContrato kComEndereco{{"endereco", TTipoContrato::Objeto, &kEnderecoNFCe, true}};
const TContrato kDestinatario{{"email", TTipoContrato::Texto},
                              {"endereco", TTipoContrato::Objeto, &kEnderecoNFCe, true}};
const TContrato kItem{{"numeroItem", TTipoContrato::Numero},
                      {"descricaoProduto", TTipoContrato::Texto},
                      {"quantidade", TTipoContrato::Numero},
                      {"valorTotal", TTipoContrato::Numero},
                      {"icms", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"issqn", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"pis", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"cofins", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"anp", TTipoContrato::Objeto, &kQualquerObjeto, true}};
const TContrato kFormaPagamento{{"tipoPagamento", TTipoContrato::Texto},
                                {"valorPagamento", TTipoContrato::Numero},
                                {"cartao", TTipoContrato::Objeto, &kQualquerObjeto, true}};
const TContrato kPagamento{{"formasPagamento", TTipoContrato::ListaObjetos, &kFormaPagamento, true},
                           {"valorTroco", TTipoContrato::Numero}};
// Nested contracts are given by address, so the smaller ones are declared above. RotaEnviarNFCe
// reads cabecalho, destinatario and itens by name without testing for them, so those entries must
// stay in step with the handler.
const TContrato kNFCe{{"autorizacoesXML", TTipoContrato::ListaObjetos, &kQualquerObjeto, true},
                      {"cabecalho", TTipoContrato::Objeto, &kCabecalho, true},
                      {"cnpjEmitente", TTipoContrato::Texto},
                      {"destinatario", TTipoContrato::Objeto, &kDestinatario, true},
                      {"emitente", TTipoContrato::Objeto, &kComEndereco, true},
                      {"itens", TTipoContrato::ListaObjetos, &kItem, true},
                      {"transporte", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"pagamento", TTipoContrato::Objeto, &kPagamento, true},
                      {"valoresTotais", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"valoresTotaisIssqn", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"informacoesAdicionais", TTipoContrato::Objeto, &kQualquerObjeto, true},
                      {"observacoesContribuinte", TTipoContrato::ListaObjetos, &kQualquerObjeto, true}};
const TContrato kCancelamento{{"chaveAcesso", TTipoContrato::Texto},
                              {"cnpj", TTipoContrato::Texto},
                              {"justificativa", TTipoContrato::Texto},
                              {"naoRetornaStatusSefaz", TTipoContrato::Booleano},
                              {"protocolo", TTipoContrato::Texto}};
// One of two forms of the same query. RotaConsultarNFCe picks this one when the body has
// chaveAcesso and kConsultaPorNumero otherwise.
const TContrato kConsultaPorChave{{"cnpj", TTipoContrato::Texto},
                                  {"chaveAcesso", TTipoContrato::Texto},
                                  {"naoRetornaStatusSefaz", TTipoContrato::Booleano},
                                  {"naoRetornaXml", TTipoContrato::Booleano}};
const TContrato kConsultaPorNumero{{"cnpj", TTipoContrato::Texto},
                                   {"numeroNfce", TTipoContrato::Inteiro},
                                   {"serie", TTipoContrato::Inteiro},
                                   {"naoRetornaStatusSefaz", TTipoContrato::Booleano},
                                   {"naoRetornaXml", TTipoContrato::Booleano}};
const TContrato kContingencia{
    {"cnpj", TTipoContrato::Texto}, {"serie", TTipoContrato::Inteiro}, {"version", TTipoContrato::DataTexto}};
const TContrato kAlteracao{{"cnpj", TTipoContrato::Texto},
                           {"chaveAcessoOld", TTipoContrato::Texto},
                           {"chaveAcessoNew", TTipoContrato::Texto},
                           {"numeroNFCe", TTipoContrato::Texto},
                           {"serie", TTipoContrato::Texto}};
const TContrato kExclusao{{"cnpj", TTipoContrato::Texto},
                          {"chaveAcesso", TTipoContrato::Texto},
                          {"inutilizarNumeracao", TTipoContrato::Booleano}};
const TContrato kReenvio{{"cnpj", TTipoContrato::Texto},
                         {"chavesAcesso", TTipoContrato::ListaTextos},
                         {"listaEmails", TTipoContrato::ListaTextos}};

// ---- Helpers ----

std::string Agora(const TContextoFiscald& ctx) { return FormataDataTexto(ctx.Relogio.Now()); }

// State, year and month, CNPJ, model, series, number, emission type, numeric code, check digit.
std::string GeraChave(int uf, const std::string& dataEmissao, const std::string& cnpj, const std::string& modelo,
                      int serie, int numero, const std::string& tipoEmissao) {
  const auto zeros = [](long long valor, int tamanho) {
    return TFuncoesTexto().StrZero(std::to_string(valor), tamanho);
  };
  // "2024-05-17 10:20:30" gives "24" and "05", so "2405". The length test keeps both substr calls
  // within the text; anything shorter than "YYYY-MM" gives "0000".
  const std::string aamm = dataEmissao.size() >= 7 ? dataEmissao.substr(2, 2) + dataEmissao.substr(5, 2) : "0000";
  // With every value fitting its width, the parts add up to 2+4+14+2+3+9+1+8 = 43 digits. An empty
  // model counts as "65" and an empty emission type as "1". The numeric code is derived from
  // number and series, not drawn at random: number 10 of series 1 gives 79191, padded to
  // "00079191". The product is computed as long long because a nine-digit number times 7919 does
  // not fit in 32 bits.
  const std::string chave = zeros(uf, 2) + aamm + TFuncoesTexto().StrZero(cnpj, 14) +
                            TFuncoesTexto().StrZero(modelo.empty() ? "65" : modelo, 2) + zeros(serie, 3) +
                            zeros(numero, 9) + (tipoEmissao.empty() ? "1" : tipoEmissao.substr(0, 1)) +
                            zeros((static_cast<long long>(numero) * 7919 + serie) % 100000000, 8);
  // The check digit is computed over the 43 digits before it, so it has to come last; it brings
  // the key to 44.
  return chave + TFuncoesFiscais().Mod11(chave);
}

// With UltimoProtocolo at 41 the result is "135000000000042". Call it only inside Altera: the lock
// keeps two requests from getting the same number, and the save keeps the counter across restarts.
// Authorisations, cancellations and numbers given up all draw from this one counter.
std::string NovoProtocolo(TDadosRegistros& dados) {
  return "135" + TFuncoesTexto().StrZero(std::to_string(++dados.UltimoProtocolo), 12);
}

// A whole, positive number; none otherwise.
std::optional<int> NumeroInteiro(const Json& valor) {
  // Read as double because the contract accepts any JSON number: 7 and 7.0 pass, 7.5 and 0 do not.
  // The upper limit matches the nine digits the key has for the number. The range is tested before
  // the cast, since converting a double that does not fit an int is undefined.
  const double numero = valor.get<double>();
  if (numero < 1 || numero > 999999999 || numero != std::trunc(numero)) return std::nullopt;
  return static_cast<int>(numero);
}

// The common head of an answer; handlers add their own part to the returned object afterwards.
// RotaEnviarNFCe and RotaCancelarNFCe build their successes by hand instead, because those have
// different keys.
JsonOrdenado Envelope(TContextoFiscald& ctx, bool sucesso, const std::vector<std::string>& mensagens = {}) {
  return JsonOrdenado{{"retornoStatus", nullptr},
                      {"retornoValidacao", RetornoValidacao(sucesso, mensagens)},
                      {"versaoAPI", ctx.Estado.Atual().Versao}};
}

// For a well-formed request the issuer will not carry out: the client has to look at "sucesso", as
// the HTTP status is 200 here as well.
void RespondeRecusa(TContextoFiscald& ctx, httplib::Response& res, const std::string& motivo) {
  RespondeJson(res, 200, Envelope(ctx, false, {motivo}));
}

// Key and company must both match, so a key sent with another company's CNPJ finds nothing. The
// CNPJ may come formatted, as it is reduced to digits here. The pointer leads into the Notas
// vector: use it only under the lock, and not after an insertion or erasure.
const TNotaFiscald* ProcuraPorChave(const TDadosRegistros& dados, const std::string& cnpj, const std::string& chave) {
  const auto nota = std::find_if(dados.Notas.begin(), dados.Notas.end(), [&](const TNotaFiscald& n) {
    return n.Chave == chave && n.Cnpj == TFuncoesTexto().SoNumero(cnpj);
  });
  return nota == dados.Notas.end() ? nullptr : &*nota;
}

// Reuses the const search. Removing the const is allowed because the records passed in are not
// const themselves.
TNotaFiscald* ProcuraPorChave(TDadosRegistros& dados, const std::string& cnpj, const std::string& chave) {
  return const_cast<TNotaFiscald*>(ProcuraPorChave(static_cast<const TDadosRegistros&>(dados), cnpj, chave));
}

// The default branch stands for kNotaInutilizada, so a new status needs a case of its own here and
// in CodigoSefaz, or it would be reported as a number given up.
std::string DescricaoSefaz(const TNotaFiscald& nota) {
  switch (nota.Status) {
    case kNotaAutorizada:
      return "Autorizado o uso da NF-e";
    case kNotaContingencia:
      return "Emitida em contingência off-line";
    case kNotaCancelada:
      return "Cancelamento de NF-e homologado";
    default:
      return "Inutilização de número homologado";
  }
}

// A document in contingency has no authorisation yet, so its code is 0. A cancelled one answers
// with the code of the registered event, 135, not with its former 100.
int CodigoSefaz(const TNotaFiscald& nota) {
  switch (nota.Status) {
    case kNotaAutorizada:
      return kSefazAutorizado;
    case kNotaCancelada:
      return kSefazEventoRegistrado;
    case kNotaContingencia:
      return 0;
    default:
      return kSefazInutilizado;
  }
}

std::string XmlNota(const TNotaFiscald& nota) { return "<NFe><infNFe Id=\"NFe" + nota.Chave + "\"/></NFe>"; }

// The two flags empty fields but never remove them: without comSefaz the code is 0 and the
// description "", and without comXml the XML is "". The client thus gets the same keys in every
// case.
JsonOrdenado RetornoConsulta(const TNotaFiscald& nota, bool comSefaz, bool comXml) {
  return JsonOrdenado{{"statusNota", nota.Status},
                      {"chaveAcesso", nota.Chave},
                      {"codigoStatusSefaz", comSefaz ? CodigoSefaz(nota) : 0},
                      {"descricaoStatusSefaz", comSefaz ? DescricaoSefaz(nota) : ""},
                      {"protocolo", nota.Protocolo},
                      {"dataProtocolo", nota.DataProtocolo},
                      {"retornoSefaz", comSefaz},
                      {"xmlNota", comXml ? XmlNota(nota) : ""},
                      {"linkQrCode", "http://localhost/nfce/qrcode?p=" + nota.Chave},
                      {"chaveAcessoNotaSubstituta", ""},
                      {"numeroNotaSubstituta", 0},
                      {"serieNotaSubstituta", 0}};
}

// "YYYY-MM-DD HH:NN:SS" as the ISO form of a true date-time field.
std::string DataIso(const std::string& dataTexto) {
  // "2024-05-17 10:20:30" becomes "2024-05-17T10:20:30.000Z"; the space at position 10 is skipped.
  // The text needs at least 11 characters, or substr(11) throws, so pass only a date that has been
  // filled in.
  return dataTexto.substr(0, 10) + "T" + dataTexto.substr(11) + ".000Z";
}

}  // namespace

void RotaEnviarNFCe(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kNFCe);
  if (!corpo) return;
  const Json& cabecalho = (*corpo)["cabecalho"];
  const std::string cnpj = TFuncoesTexto().SoNumero((*corpo)["cnpjEmitente"].get<std::string>());
  // A local copy of the state. `filial` is an iterator into it, so it has to live as long as the
  // branch is used below.
  const TEstadoEmissor estado = ctx.Estado.Atual();
  const auto filial = std::find_if(estado.Filiais.begin(), estado.Filiais.end(), [&](const TFilial& f) {
    // Without the empty test, a request with no digits in its CNPJ would match a branch whose own
    // CNPJ is blank.
    return !cnpj.empty() && TFuncoesTexto().SoNumero(f.Cnpj) == cnpj;
  });
  if (filial == estado.Filiais.end()) return RespondeRecusa(ctx, res, "CNPJ não atendido por este emissor.");
  // These checks come before Altera, so a refused request neither touches the records nor uses up
  // a protocol number.
  const auto numero = NumeroInteiro(cabecalho["numeroDocumento"]);
  const auto serie = NumeroInteiro(cabecalho["serie"]);
  if (!numero || !serie) return RespondeRecusa(ctx, res, "Número ou série do documento inválidos.");
  if ((*corpo)["itens"].empty()) return RespondeRecusa(ctx, res, "O documento não tem itens.");

  const std::string tipoEmissao = cabecalho["tipoEmissao"].get<std::string>();
  // Either side can bring contingency about: a branch whose StatusEmissao is not 1, or a client
  // that asks for "9".
  const bool contingencia = filial->StatusEmissao != 1 || tipoEmissao == kEmissaoContingencia;
  const auto nota = ctx.Registros.Altera([&](TDadosRegistros& dados) -> std::optional<TNotaFiscald> {
    // Test and insertion share one lock, so two simultaneous requests cannot take the same number.
    // The status is not looked at: cancelled documents and numbers given up still block theirs,
    // while a document erased by RotaExcluirNotaRejeitada frees it.
    const bool usada = std::any_of(dados.Notas.begin(), dados.Notas.end(), [&](const TNotaFiscald& n) {
      return n.Cnpj == cnpj && n.Serie == *serie && n.Numero == *numero;
    });
    if (usada) return std::nullopt;
    TNotaFiscald nova;
    nova.Cnpj = cnpj;
    nova.Numero = *numero;
    nova.Serie = *serie;
    // When the branch forces contingency, the key gets "9" even if the client sent another
    // emission type, so key and status agree.
    nova.Chave = GeraChave(static_cast<int>(cabecalho["codigoUfEmitente"].get<double>()),
                           cabecalho["dataEmissao"].get<std::string>(), cnpj, cabecalho["modelo"].get<std::string>(),
                           *serie, *numero, contingencia ? kEmissaoContingencia : tipoEmissao);
    nova.Status = contingencia ? kNotaContingencia : kNotaAutorizada;
    // A contingency document has no protocol and leaves the counter alone. Its DataProtocolo is
    // filled in all the same, because RotaConsultarNotasContingencia filters by it.
    nova.Protocolo = contingencia ? "" : NovoProtocolo(dados);
    nova.DataProtocolo = Agora(ctx);
    // Kept for RotaReenviarEmailSMS, which falls back on it when the request brings no addresses.
    nova.Email = (*corpo)["destinatario"]["email"].get<std::string>();
    dados.Notas.push_back(nova);
    return nova;
  });
  if (!nota) return RespondeRecusa(ctx, res, "Numeração já utilizada para esta série.");
  ctx.Log.Info("NFC-e " + std::to_string(nota->Numero) + " série " + std::to_string(nota->Serie) +
               (contingencia ? " emitida em contingência." : " autorizada."));
  RespondeJson(res, 200,
               JsonOrdenado{{"retornoEnvioNfce",
                             {{"chaveAcesso", nota->Chave},
                              {"codigoStatusSefaz", CodigoSefaz(*nota)},
                              {"dataHoraProtocolo", nota->DataProtocolo},
                              {"descricaoStatusSefaz", DescricaoSefaz(*nota)},
                              {"protocolo", nota->Protocolo},
                              {"statusNota", nota->Status},
                              {"xmlNota", XmlNota(*nota)}}},
                            {"retornoValidacao", RetornoValidacao(true)}});
}

void RotaCancelarNFCe(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kCancelamento);
  if (!corpo) return;
  // Measured with Utf8Length and not size(), because an accented letter such as "ç" takes two
  // bytes and would count twice against the limits.
  const std::size_t tamanho = Utf8Length((*corpo)["justificativa"].get<std::string>());
  if (tamanho < kJustificativaMinima || tamanho > kJustificativaMaxima)
    return RespondeRecusa(ctx, res, "A justificativa deve ter de 15 a 255 caracteres.");
  // Declared outside the lambda, which fills it by reference, so the reason survives when the
  // lambda returns none.
  std::string recusa;
  const auto cancelada = ctx.Registros.Altera([&](TDadosRegistros& dados) -> std::optional<TNotaFiscald> {
    TNotaFiscald* nota =
        ProcuraPorChave(dados, (*corpo)["cnpj"].get<std::string>(), (*corpo)["chaveAcesso"].get<std::string>());
    // The null test has to stay first, as the later conditions read the document. Contingency
    // documents, numbers given up and documents already cancelled all fail the second test, so a
    // repeated cancellation is refused.
    if (!nota)
      recusa = "Nota não encontrada.";
    else if (nota->Status != kNotaAutorizada)
      recusa = "Só uma nota autorizada pode ser cancelada.";
    else if ((*corpo)["protocolo"].get<std::string>() != nota->Protocolo)
      recusa = "Protocolo de autorização diferente.";
    if (!recusa.empty()) return std::nullopt;
    // The authorisation's Protocolo and DataProtocolo stay as they were; the cancellation has its
    // own pair of fields, and the answer below reports that pair.
    nota->Status = kNotaCancelada;
    nota->ProtocoloCanc = NovoProtocolo(dados);
    nota->DataProtocoloCanc = Agora(ctx);
    return *nota;
  });
  if (!cancelada) return RespondeRecusa(ctx, res, recusa);
  const bool comSefaz = !(*corpo)["naoRetornaStatusSefaz"].get<bool>();
  RespondeJson(res, 200,
               JsonOrdenado{{"retornoCancelamentoNfce",
                             {{"codigoStatusSefaz", comSefaz ? kSefazEventoRegistrado : 0},
                              {"dataHoraProtocolo", DataIso(cancelada->DataProtocoloCanc)},
                              {"descricaoStatusSefaz", comSefaz ? "Evento registrado e vinculado a NF-e" : ""},
                              {"protocolo", cancelada->ProtocoloCanc},
                              {"statusNota", cancelada->Status},
                              {"xmlCancelamento", "<procEventoNFe chave=\"" + cancelada->Chave + "\"/>"}}},
                            {"retornoStatus", nullptr},
                            {"retornoValidacao", RetornoValidacao(true)}});
}

void RotaConsultarNFCe(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  // The body is read twice: first as a plain object, just to see which form of query it is, then
  // against the contract chosen. A body with both a key and a number is treated as a query by key.
  const auto objeto = LeCorpoObjeto(req, res);
  if (!objeto) return;
  const bool porChave = objeto->contains("chaveAcesso");
  const auto corpo = LeCorpoConforme(req, res, porChave ? kConsultaPorChave : kConsultaPorNumero);
  if (!corpo) return;
  const std::string cnpj = TFuncoesTexto().SoNumero((*corpo)["cnpj"].get<std::string>());
  const auto nota = ctx.Registros.Le([&](const TDadosRegistros& dados) -> std::optional<TNotaFiscald> {
    const auto achada = std::find_if(dados.Notas.begin(), dados.Notas.end(), [&](const TNotaFiscald& n) {
      // The company is compared first, so a key or number of another company gives "not found". By
      // number, the series must match too, since each series has its own numbering.
      if (n.Cnpj != cnpj) return false;
      if (porChave) return n.Chave == (*corpo)["chaveAcesso"].get<std::string>();
      return n.Numero == (*corpo)["numeroNfce"].get<int>() && n.Serie == (*corpo)["serie"].get<int>();
    });
    if (achada == dados.Notas.end()) return std::nullopt;
    return *achada;
  });
  if (!nota) return RespondeRecusa(ctx, res, "Nota não encontrada.");
  JsonOrdenado resposta = Envelope(ctx, true);
  resposta["retornoConsulta"] =
      RetornoConsulta(*nota, !(*corpo)["naoRetornaStatusSefaz"].get<bool>(), !(*corpo)["naoRetornaXml"].get<bool>());
  RespondeJson(res, 200, resposta);
}

void RotaConsultarNotasContingencia(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kContingencia);
  if (!corpo) return;
  const std::string cnpj = TFuncoesTexto().SoNumero((*corpo)["cnpj"].get<std::string>());
  const int serie = (*corpo)["serie"].get<int>();
  // The lower limit for DataProtocolo, compared as text below. That works because both have fixed
  // width with the year first: "2024-05-17 23:59:59" sorts before "2024-05-18 00:00:00". A
  // document with exactly this time is included.
  const std::string desde = (*corpo)["version"].get<std::string>();
  // Created as arrays so that an empty result goes out as [] and not as null.
  JsonOrdenado notas = JsonOrdenado::array(), inutilizacoes = JsonOrdenado::array();
  ctx.Registros.Le([&](const TDadosRegistros& dados) {
    for (const TNotaFiscald& nota : dados.Notas) {
      if (nota.Cnpj != cnpj || nota.Serie != serie || nota.DataProtocolo < desde) continue;
      // Authorised and cancelled documents pass the filter above but enter neither list. Each
      // number given up becomes a range of one, with numeroInicial equal to numeroFinal, because a
      // record holds a single number.
      if (nota.Status == kNotaContingencia)
        notas.push_back({{"statusNota", nota.Status},
                         {"chaveAcesso", nota.Chave},
                         {"codigoStatusSefaz", CodigoSefaz(nota)},
                         {"descricaoStatusSefaz", DescricaoSefaz(nota)},
                         {"protocolo", nota.Protocolo},
                         {"protocoloCanc", nota.ProtocoloCanc},
                         {"dataProtocolo", nota.DataProtocolo},
                         {"dataProtocoloCanc", nota.DataProtocoloCanc},
                         {"retornoSefaz", false},
                         {"xmlNota", XmlNota(nota)},
                         {"linkQrCode", "http://localhost/nfce/qrcode?p=" + nota.Chave},
                         {"chaveAcessoNotaSubstituta", ""}});
      else if (nota.Status == kNotaInutilizada)
        inutilizacoes.push_back({{"statusNota", nota.Status},
                                 {"codigoStatusSefaz", kSefazInutilizado},
                                 {"numeroInicial", nota.Numero},
                                 {"numeroFinal", nota.Numero},
                                 {"serie", nota.Serie},
                                 {"protocolo", nota.ProtocoloCanc},
                                 {"dataHoraProtocolo", nota.DataProtocoloCanc},
                                 {"xmlInutilizacao", ""},
                                 {"xmlRetornoInutilizacao", ""}});
    }
    return 0;
  });
  JsonOrdenado resposta = Envelope(ctx, true);
  resposta["retornoStatusNota"] = notas;
  resposta["retornoInutilizacoes"] = inutilizacoes;
  // The issuer's time in the same text form the request's "version" uses as its lower limit.
  resposta["version"] = Agora(ctx);
  RespondeJson(res, 200, resposta);
}

void RotaAlterarNotaRejeitada(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kAlteracao);
  if (!corpo) return;
  const bool alterada = ctx.Registros.Altera([&](TDadosRegistros& dados) {
    TNotaFiscald* nota =
        ProcuraPorChave(dados, (*corpo)["cnpj"].get<std::string>(), (*corpo)["chaveAcessoOld"].get<std::string>());
    // Documents in any status but cancelled are accepted. Only the key changes; status, number and
    // protocol stay, and later searches find the document by the new key alone.
    if (!nota || nota->Status == kNotaCancelada) return false;
    nota->Chave = (*corpo)["chaveAcessoNew"].get<std::string>();
    return true;
  });
  if (!alterada) return RespondeRecusa(ctx, res, "Nota não encontrada ou já cancelada.");
  RespondeJson(res, 200, Envelope(ctx, true));
}

void RotaExcluirNotaRejeitada(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kExclusao);
  if (!corpo) return;
  const bool inutiliza = (*corpo)["inutilizarNumeracao"].get<bool>();
  const auto excluida = ctx.Registros.Altera([&](TDadosRegistros& dados) -> std::optional<TNotaFiscald> {
    TNotaFiscald* nota =
        ProcuraPorChave(dados, (*corpo)["cnpj"].get<std::string>(), (*corpo)["chaveAcesso"].get<std::string>());
    if (!nota || nota->Status == kNotaCancelada || nota->Status == kNotaInutilizada) return std::nullopt;
    // Copied before anything changes, because erasing the element leaves `nota` unusable while the
    // answer still needs the document.
    TNotaFiscald copia = *nota;
    if (inutiliza) {
      // The chained assignments change the stored document and the copy together. NovoProtocolo
      // runs once, so both hold the same protocol number.
      nota->Status = copia.Status = kNotaInutilizada;
      nota->ProtocoloCanc = copia.ProtocoloCanc = NovoProtocolo(dados);
      nota->DataProtocoloCanc = copia.DataProtocoloCanc = Agora(ctx);
    } else {
      // The vector is contiguous, so the pointer minus data() is the index: the third document
      // gives 2. Erasing it frees its number and series for a new document.
      dados.Notas.erase(dados.Notas.begin() + (nota - dados.Notas.data()));
    }
    return copia;
  });
  if (!excluida) return RespondeRecusa(ctx, res, "Nota não encontrada, cancelada ou já inutilizada.");
  JsonOrdenado resposta = Envelope(ctx, true);
  // When the document was simply erased, the key is still present but holds null, since a
  // default-constructed JSON value is null.
  resposta["retornoInutilizacao"] = inutiliza ? JsonOrdenado{{"statusNota", excluida->Status},
                                                             {"codigoStatusSefaz", kSefazInutilizado},
                                                             {"descricaoStatusSefaz", DescricaoSefaz(*excluida)},
                                                             {"protocolo", excluida->ProtocoloCanc},
                                                             {"dataProtocolo", excluida->DataProtocoloCanc},
                                                             {"xmlInutilizacao", ""},
                                                             {"xmlRetornoInutilizacao", ""}}
                                              : JsonOrdenado();
  RespondeJson(res, 200, resposta);
}

void RotaReenviarEmailSMS(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kReenvio);
  if (!corpo) return;
  const auto emails = (*corpo)["listaEmails"].get<std::vector<std::string>>();
  JsonOrdenado retornos = JsonOrdenado::array();
  // The whole list is built under one lock, so the document pointers remain valid while they are
  // read.
  ctx.Registros.Le([&](const TDadosRegistros& dados) {
    for (const std::string& chave : (*corpo)["chavesAcesso"].get<std::vector<std::string>>()) {
      const TNotaFiscald* nota = ProcuraPorChave(dados, (*corpo)["cnpj"].get<std::string>(), chave);
      // Without addresses of its own, the request goes to the buyer's e-mail of the document.
      const std::vector<std::string> destinos = !emails.empty() ? emails
                                                : nota          ? std::vector<std::string>{nota->Email}
                                                                : std::vector<std::string>{""};
      // Each key is paired with each address: 2 keys and 3 addresses give 6 entries. An unknown
      // key without addresses still gives one entry, with an empty destinatario, so no requested
      // key goes unanswered.
      for (const std::string& destino : destinos) {
        // An entry gets statusReenvio 1 only when the document exists and the address is not
        // empty. A bad pair is reported in its own entry and does not stop the others.
        const bool valido = nota != nullptr && !destino.empty();
        retornos.push_back({{"dadosValidos", valido},
                            {"chaveAcesso", chave},
                            {"destinatario", destino},
                            {"statusReenvio", valido ? 1 : 0}});
      }
    }
    return 0;
  });
  RespondeJson(res, 200, JsonOrdenado{{"retornoReenvioEmailSms", retornos}});
}
