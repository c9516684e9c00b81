/*
 * Describes the requests and answers about notes (sending, cancelling, querying, changing,
 * excluding and resending) for the JSON reader and writer. Each Classe() builds its table on the
 * first call and returns the same one afterwards; answers that contain other objects rely on the
 * tables of those classes when LeFilho creates and fills them. Some answers take over the fields
 * of TBaseResponse through Herda while others stand alone. The key spellings form the exchange
 * format and differ between similar classes, so they cannot be copied from one to another.
 */
#include "issuerapi/Model.Documentos.h"

// The protocol date is registered with DataTexto, whereas TRetornoCancelamentoNfce registers its
// member of the same name with DataHora. The two calls are not interchangeable: check the member's
// type before moving a line between these tables.
const TClasseJson& TRetornoEnvioNfce::Classe() {
  using T = TRetornoEnvioNfce;
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoEnvioNfce")
          .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
          .Campo("FCodigoStatusSefaz", "codigoStatusSefaz", &T::FCodigoStatusSefaz)
          .DataTexto("FDataHoraProtocolo", "dataHoraProtocolo", &T::FDataHoraProtocolo)
          .Campo("FDescricaoStatusSefaz", "descricaoStatusSefaz", &T::FDescricaoStatusSefaz)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .Campo("FStatusNota", "statusNota", &T::FStatusNota)
          .Campo("FXmlNota", "xmlNota", &T::FXmlNota)
          .Monta();
  return classe;
}

// Both parts exist from the start, so code that receives an answer with only one of them finds the
// other empty instead of null. LeCampo does not fill these instances but puts newly created ones
// in their place.
TNFCEResponse::TNFCEResponse()
    : FRetornoEnvioNfce(std::make_unique<TRetornoEnvioNfce>()),
      FRetornoValidacao(std::make_unique<TValidacaoResponse>()) {}

const TClasseJson& TNFCEResponse::Classe() {
  using T = TNFCEResponse;
  // There is no Herda here, so a key that belongs to TBaseResponse has no field in this class and
  // is skipped without an error.
  static const TClasseJson classe = TDescricaoJson<T>("TNFCEResponse")
                                        .Campo("FRetornoEnvioNfce", "retornoEnvioNfce", &T::FRetornoEnvioNfce)
                                        .Campo("FRetornoValidacao", "retornoValidacao", &T::FRetornoValidacao)
                                        .Monta();
  return classe;
}

const TClasseJson& TCancelamentoNFCE::Classe() {
  using T = TCancelamentoNFCE;
  // Justificativa starts with a capital letter, unlike its neighbours. The key is data for the
  // other side, so adjusting it to the local style would change the request that is sent.
  static const TClasseJson classe =
      TDescricaoJson<T>("TCancelamentoNFCE")
          .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
          .Campo("FCnpj", "cnpj", &T::FCnpj)
          .Campo("FJustificativa", "Justificativa", &T::FJustificativa)
          .Campo("FNaoRetornaStatusSefaz", "naoRetornaStatusSefaz", &T::FNaoRetornaStatusSefaz)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .Monta();
  return classe;
}

const TClasseJson& TRetornoCancelamentoNfce::Classe() {
  using T = TRetornoCancelamentoNfce;
  // DataHora has a call of its own because a date is held in a double, like a plain number, and
  // the member's type could not tell them apart. The value is read by LeDataHora:
  // "2024-03-05T14:07:09Z" is accepted and would be written back as "2024-03-05T14:07:09.000Z", an
  // empty text gives 0.0, and a malformed date makes the whole answer fail.
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoCancelamentoNfce")
          .Campo("FCodigoStatusSefaz", "codigoStatusSefaz", &T::FCodigoStatusSefaz)
          .DataHora("FDataHoraProtocolo", "dataHoraProtocolo", &T::FDataHoraProtocolo)
          .Campo("FDescricaoStatusSefaz", "descricaoStatusSefaz", &T::FDescricaoStatusSefaz)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .Campo("FStatusNota", "statusNota", &T::FStatusNota)
          .Campo("FXmlCancelamento", "xmlCancelamento", &T::FXmlCancelamento)
          .Monta();
  return classe;
}

// Three independent parts, all created empty. Their presence therefore says nothing about what the
// answer contained; look at the values inside them.
TCancelamentoNFCeResponse::TCancelamentoNFCeResponse()
    : FRetornoCancelamentoNfce(std::make_unique<TRetornoCancelamentoNfce>()),
      FRetornoStatus(std::make_unique<TStatusResponse>()),
      FRetornoValidacao(std::make_unique<TValidacaoResponse>()) {}

const TClasseJson& TCancelamentoNFCeResponse::Classe() {
  using T = TCancelamentoNFCeResponse;
  // Nested objects are registered like plain values. What makes them objects is the member's type,
  // and LeCampo then refuses a text, a number or an array under these keys.
  static const TClasseJson classe =
      TDescricaoJson<T>("TCancelamentoNFCeResponse")
          .Campo("FRetornoCancelamentoNfce", "retornoCancelamentoNfce", &T::FRetornoCancelamentoNfce)
          .Campo("FRetornoStatus", "retornoStatus", &T::FRetornoStatus)
          .Campo("FRetornoValidacao", "retornoValidacao", &T::FRetornoValidacao)
          .Monta();
  return classe;
}

const TClasseJson& TConsultaNotasRequest::Classe() {
  using T = TConsultaNotasRequest;
  // The writer puts out every registered field, so a request also carries the members that the
  // caller never set, with whatever values they hold. Registering a new member here is enough to
  // add it to all requests of this kind.
  static const TClasseJson classe =
      TDescricaoJson<T>("TConsultaNotasRequest")
          .Campo("FCnpj", "cnpj", &T::FCnpj)
          .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
          .Campo("FNaoRetornaStatusSefaz", "naoRetornaStatusSefaz", &T::FNaoRetornaStatusSefaz)
          .Campo("FNaoRetornaXml", "naoRetornaXml", &T::FNaoRetornaXml)
          .Monta();
  return classe;
}

const TClasseJson& TConsultaNotaPeloNumeroRequest::Classe() {
  using T = TConsultaNotaPeloNumeroRequest;
  // Counterpart of TConsultaNotasRequest that identifies the note by number and series instead of
  // the access key; the two flags have the same keys in both and should stay in step.
  static const TClasseJson classe =
      TDescricaoJson<T>("TConsultaNotaPeloNumeroRequest")
          .Campo("FCnpj", "cnpj", &T::FCnpj)
          .Campo("FNumeroNfce", "numeroNfce", &T::FNumeroNfce)
          .Campo("FSerie", "serie", &T::FSerie)
          .Campo("FNaoRetornaStatusSefaz", "naoRetornaStatusSefaz", &T::FNaoRetornaStatusSefaz)
          .Campo("FNaoRetornaXml", "naoRetornaXml", &T::FNaoRetornaXml)
          .Monta();
  return classe;
}

const TClasseJson& TRetornoConsulta::Classe() {
  using T = TRetornoConsulta;
  // Four keys start with a capital letter: RetornoSefaz, ChaveAcessoNotaSubstituta,
  // NumeroNotaSubstituta and SerieNotaSubstituta. TRetornoStatusNota writes the first two with a
  // small letter. An unknown key is dropped silently by LeObjeto, so a misspelling here shows up
  // only as a member that stays at its initial value.
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoConsulta")
          .Campo("FStatusNota", "statusNota", &T::FStatusNota)
          .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
          .Campo("FCodigoStatusSefaz", "codigoStatusSefaz", &T::FCodigoStatusSefaz)
          .Campo("FDescricaoStatusSefaz", "descricaoStatusSefaz", &T::FDescricaoStatusSefaz)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .DataTexto("FDataProtocolo", "dataProtocolo", &T::FDataProtocolo)
          .Campo("FRetornoSefaz", "RetornoSefaz", &T::FRetornoSefaz)
          .Campo("FXmlNota", "xmlNota", &T::FXmlNota)
          .Campo("FLinkQrCode", "linkQrCode", &T::FLinkQrCode)
          .Campo("FChaveAcessoNotaSubstituta", "ChaveAcessoNotaSubstituta", &T::FChaveAcessoNotaSubstituta)
          .Campo("FNumeroNotaSubstituta", "NumeroNotaSubstituta", &T::FNumeroNotaSubstituta)
          .Campo("FSerieNotaSubstituta", "SerieNotaSubstituta", &T::FSerieNotaSubstituta)
          .Monta();
  return classe;
}

const TClasseJson& TConsultaNotasResponse::Classe() {
  using T = TConsultaNotasResponse;
  // The fields of the base arrive through Herda, so a field added to TBaseResponse::Classe()
  // reaches this answer without a change here.
  static const TClasseJson classe = TDescricaoJson<T>("TConsultaNotasResponse")
                                        .Herda(TBaseResponse::Classe())
                                        .Campo("FRetornoConsulta", "retornoConsulta", &T::FRetornoConsulta)
                                        .Monta();
  return classe;
}

const TClasseJson& TConsultaContingenciaRequest::Classe() {
  using T = TConsultaContingenciaRequest;
  // The members of this class begin with a small f, unlike those of the other classes, and the
  // first argument of each call repeats that spelling. It plays no part in matching keys, which
  // uses the second argument.
  static const TClasseJson classe = TDescricaoJson<T>("TConsultaContingenciaRequest")
                                        .Campo("fCnpj", "cnpj", &T::fCnpj)
                                        .Campo("fSerie", "serie", &T::fSerie)
                                        .DataTexto("fVersion", "version", &T::fVersion)
                                        .Monta();
  return classe;
}

const TClasseJson& TRetornoStatusNota::Classe() {
  using T = TRetornoStatusNota;
  // Holds two protocols side by side, each with its own date: protocolo with dataProtocolo, and
  // protocoloCanc with dataProtocoloCanc. The keys differ only in their ending, so a swapped
  // member pointer would compile and silently exchange the values.
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoStatusNota")
          .Campo("FStatusNota", "statusNota", &T::FStatusNota)
          .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
          .Campo("FCodigoStatusSefaz", "codigoStatusSefaz", &T::FCodigoStatusSefaz)
          .Campo("FDescricaoStatusSefaz", "descricaoStatusSefaz", &T::FDescricaoStatusSefaz)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .Campo("FProtocoloCanc", "protocoloCanc", &T::FProtocoloCanc)
          .DataTexto("FDataProtocolo", "dataProtocolo", &T::FDataProtocolo)
          .DataTexto("FDataProtocoloCanc", "dataProtocoloCanc", &T::FDataProtocoloCanc)
          .Campo("FRetornoSefaz", "retornoSefaz", &T::FRetornoSefaz)
          .Campo("FXmlNota", "xmlNota", &T::FXmlNota)
          .Campo("FLinkQrCode", "linkQrCode", &T::FLinkQrCode)
          .Campo("FChaveAcessoNotaSubstituta", "chaveAcessoNotaSubstituta", &T::FChaveAcessoNotaSubstituta)
          .Monta();
  return classe;
}

const TClasseJson& TRetornoInutilizacoes::Classe() {
  using T = TRetornoInutilizacoes;
  // Close to TRetornoInutilizacao but not the same: this one has the number range and the series
  // and calls its date dataHoraProtocolo, while the other has descricaoStatusSefaz and calls its
  // date dataProtocolo.
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoInutilizacoes")
          .Campo("FStatusNota", "statusNota", &T::FStatusNota)
          .Campo("FCodigoStatusSefaz", "codigoStatusSefaz", &T::FCodigoStatusSefaz)
          .Campo("FNumeroInicial", "numeroInicial", &T::FNumeroInicial)
          .Campo("FNumeroFinal", "numeroFinal", &T::FNumeroFinal)
          .Campo("FSerie", "serie", &T::FSerie)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .DataTexto("FDataHoraProtocolo", "dataHoraProtocolo", &T::FDataHoraProtocolo)
          .Campo("FXmlInutilizacao", "xmlInutilizacao", &T::FXmlInutilizacao)
          .Campo("FXmlRetornoInutilizacao", "xmlRetornoInutilizacao", &T::FXmlRetornoInutilizacao)
          .Monta();
  return classe;
}

const TClasseJson& TConsultaContingenciaResponse::Classe() {
  using T = TConsultaContingenciaResponse;
  // These calls do not show whether a key holds one object or a list; the member's declared type
  // decides. LeCampo raises an error if an array arrives for a single object or the reverse, so
  // changing the member type also changes which answers are accepted.
  static const TClasseJson classe =
      TDescricaoJson<T>("TConsultaContingenciaResponse")
          .Herda(TBaseResponse::Classe())
          .Campo("FRetornoStatusNota", "retornoStatusNota", &T::FRetornoStatusNota)
          .Campo("FRetornoInutilizacoes", "retornoInutilizacoes", &T::FRetornoInutilizacoes)
          .DataTexto("FVersion", "version", &T::FVersion)
          .Monta();
  return classe;
}

const TClasseJson& TAlteracaoNotasRequest::Classe() {
  using T = TAlteracaoNotasRequest;
  // Here the number's key is numeroNFCe, while TConsultaNotaPeloNumeroRequest uses numeroNfce. The
  // old and new access keys are of the same kind, so nothing but this table keeps them from being
  // exchanged.
  static const TClasseJson classe = TDescricaoJson<T>("TAlteracaoNotasRequest")
                                        .Campo("FCnpj", "cnpj", &T::FCnpj)
                                        .Campo("FChaveAcessoOld", "chaveAcessoOld", &T::FChaveAcessoOld)
                                        .Campo("FChaveAcessoNew", "chaveAcessoNew", &T::FChaveAcessoNew)
                                        .Campo("FNumeroNFCe", "numeroNFCe", &T::FNumeroNFCe)
                                        .Campo("FSerie", "serie", &T::FSerie)
                                        .Monta();
  return classe;
}

const TClasseJson& TAlteracaoNotasResponse::Classe() {
  using T = TAlteracaoNotasResponse;
  // Adds no fields, yet the class needs its own table: LeObjetoJson creates the object through the
  // description it is given, and that of the base would not produce a TAlteracaoNotasResponse.
  static const TClasseJson classe = TDescricaoJson<T>("TAlteracaoNotasResponse").Herda(TBaseResponse::Classe()).Monta();
  return classe;
}

const TClasseJson& TExclusaoNotasRequest::Classe() {
  using T = TExclusaoNotasRequest;
  // With inutilizarNumeracao a request can have effects beyond the note itself, so its value
  // should be set deliberately; it is sent whether or not the caller touched it.
  static const TClasseJson classe = TDescricaoJson<T>("TExclusaoNotasRequest")
                                        .Campo("FCnpj", "cnpj", &T::FCnpj)
                                        .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
                                        .Campo("FInutilizarNumeracao", "inutilizarNumeracao", &T::FInutilizarNumeracao)
                                        .Monta();
  return classe;
}

const TClasseJson& TRetornoInutilizacao::Classe() {
  using T = TRetornoInutilizacao;
  // The member names have XML in capitals but the keys use xml; the compiler checks only the
  // member pointers, and a wrong key would pass unnoticed.
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoInutilizacao")
          .Campo("FStatusNota", "statusNota", &T::FStatusNota)
          .Campo("FCodigoStatusSefaz", "codigoStatusSefaz", &T::FCodigoStatusSefaz)
          .Campo("FDescricaoStatusSefaz", "descricaoStatusSefaz", &T::FDescricaoStatusSefaz)
          .Campo("FProtocolo", "protocolo", &T::FProtocolo)
          .DataTexto("FDataProtocolo", "dataProtocolo", &T::FDataProtocolo)
          .Campo("FXMLInutilizacao", "xmlInutilizacao", &T::FXMLInutilizacao)
          .Campo("FXMLRetornoInutilizacao", "xmlRetornoInutilizacao", &T::FXMLRetornoInutilizacao)
          .Monta();
  return classe;
}

const TClasseJson& TExclusaoNotasResponse::Classe() {
  using T = TExclusaoNotasResponse;
  // Carries the single-result class TRetornoInutilizacao under the key retornoInutilizacao; the
  // similar key in TConsultaContingenciaResponse ends in "coes" and belongs to the other class.
  static const TClasseJson classe = TDescricaoJson<T>("TExclusaoNotasResponse")
                                        .Herda(TBaseResponse::Classe())
                                        .Campo("FRetornoInutilizacao", "retornoInutilizacao", &T::FRetornoInutilizacao)
                                        .Monta();
  return classe;
}

const TClasseJson& TReenvioEmailSMSRequest::Classe() {
  using T = TReenvioEmailSMSRequest;
  // The key is the plural chavesAcesso, unlike the chaveAcesso of the other requests.
  static const TClasseJson classe = TDescricaoJson<T>("TReenvioEmailSMSRequest")
                                        .Campo("FCnpj", "cnpj", &T::FCnpj)
                                        .Campo("FChavesAcesso", "chavesAcesso", &T::FChavesAcesso)
                                        .Campo("FListaEmails", "listaEmails", &T::FListaEmails)
                                        .Monta();
  return classe;
}

const TClasseJson& TRetornoReenvioEmailSMS::Classe() {
  using T = TRetornoReenvioEmailSMS;
  // Repeats chaveAcesso and destinatario beside the outcome, which lets a result be matched to its
  // note and recipient without relying on position.
  static const TClasseJson classe = TDescricaoJson<T>("TRetornoReenvioEmailSMS")
                                        .Campo("FDadosValidos", "dadosValidos", &T::FDadosValidos)
                                        .Campo("FChaveAcesso", "chaveAcesso", &T::FChaveAcesso)
                                        .Campo("FDestinatario", "destinatario", &T::FDestinatario)
                                        .Campo("FStatusReenvio", "statusReenvio", &T::FStatusReenvio)
                                        .Monta();
  return classe;
}

const TClasseJson& TReenvioEmailSMSResponse::Classe() {
  using T = TReenvioEmailSMSResponse;
  // Stands without Herda and knows a single key, so everything else at the top level of the answer
  // is ignored.
  static const TClasseJson classe =
      TDescricaoJson<T>("TReenvioEmailSMSResponse")
          .Campo("FRetornoReenvioEmailSms", "retornoReenvioEmailSms", &T::FRetornoReenvioEmailSms)
          .Monta();
  return classe;
}
