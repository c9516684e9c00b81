#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "issuerapi/Model.Cadastros.h"
#include "issuerapi/Model.Documentos.h"
#include "issuerapi/Model.NFCEApi.h"
#include "issuerapi/Model.NFCe.h"
#include "issuerapi/Rest.Cliente.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.SocketOwners.h"

class TLogArquivo;
struct TOperacaoApi;
struct TChamadaApi;
struct TResultadoOperacao;

// Raised by the send of a document when the issuer keeps rejecting the token.
class EFalhaLogin : public Exception {
 public:
  explicit EFalhaLogin(const std::string& message) : Exception("EFalhaLogin", message) {}
};

// The objects of one API call: client, request, response and the basic authenticator of the
// OAuth client. One holder per call, never shared between threads.
class THTTPConnectionClient {
 public:
  // With the OAuth client of the deployment settings.
  THTTPConnectionClient();
  // `conexoes` (not owned, may be null) keeps connections open between calls.
  THTTPConnectionClient(std::string pClienteOAuth, std::string pSegredoOAuth, TConexoesHttp* conexoes = nullptr);
  ~THTTPConnectionClient();

  THTTPConnectionClient(const THTTPConnectionClient&) = delete;
  THTTPConnectionClient& operator=(const THTTPConnectionClient&) = delete;

  TRESTClient* Client() const { return vClient.get(); }
  TRESTRequest* Request() const { return vRequest.get(); }
  TRESTResponse* Response() const { return vResponse.get(); }
  THTTPBasicAuthenticator* Auth() const { return vAuth.get(); }

  // A fresh set: request bound to client and response, POST, 60000 ms; client without address,
  // authenticator or content type.
  void CriaObjetos();
  // Frees the four objects (client, request, response, authenticator) and makes a fresh set.
  void LimpaObjetos();

 private:
  void LiberaObjetos();

  std::string vClienteOAuth;
  std::string vSegredoOAuth;
  TConexoesHttp* vConexoes;
  std::unique_ptr<TRESTClient> vClient;
  std::unique_ptr<TRESTRequest> vRequest;
  std::unique_ptr<TRESTResponse> vResponse;
  std::unique_ptr<THTTPBasicAuthenticator> vAuth;
};

// The client of the issuer's HTTP/JSON API with its OAuth 2 token (password grant). Every
// operation prepares its own holder (token checked with "/oauth/validToken" or obtained from
// "/oauth/token"), sends one request and reads the answer. Base address, token and last error
// text are shared by the threads that use one instance: each is read and replaced whole under a
// lock, and a token, once received, is never changed in place.
class TNFCEApi {
 public:
  // The process-wide client: credentials of the deployment settings, the system clock, the
  // process-wide log; empty base address and no token at first.
  static TNFCEApi& get();

  // `reutilizaConexoes` keeps connections to the issuer open between calls. Credentials and token go
  // only through a connection whose far end, on this machine, belongs to `pDonosConfiaveis` (ours
  // and root unless the issuer's own account is added), or is another machine's; each connection is
  // checked once made and before the request's first byte. A refusal fails the call and is logged
  // once, until the outcome changes.
  TNFCEApi(TImplantacao::Api pCredenciais, Clock& pRelogio, TLogArquivo& pLog, bool reutilizaConexoes = true,
           platform::TrustedUsers pDonosConfiaveis = platform::TrustedUsers());
  ~TNFCEApi();

  TNFCEApi(const TNFCEApi&) = delete;
  TNFCEApi& operator=(const TNFCEApi&) = delete;

  std::string UrlBase() const;
  void SetUrlBase(const std::string& pUrlBase);

  // The error text last extracted from an API error answer.
  std::string MsgErro() const;

  // Why the credentials last failed to bring a token: the token endpoint refused them (400 or
  // 401), or they were not sent because another account listens on the issuer's port (`Motivo`
  // says who). Cleared by the next token obtained or confirmed.
  enum class TFalhaCredenciais { Nenhuma, Recusadas, DestinoNaoConfiavel };
  struct TUltimaFalhaCredenciais {
    TFalhaCredenciais Falha = TFalhaCredenciais::Nenhuma;
    std::string Motivo;
  };
  TUltimaFalhaCredenciais FalhaCredenciais() const;

  // Cancels the requests in flight and fails every later one, so that a program that is ending
  // does not wait for a slow answer.
  void CancelaTransferencias();

  // Monitoring.
  bool StatusAPI();
  std::unique_ptr<TBaseResponse> ConsultaAPI(const TConsultaStatusRequest& pDados);
  std::unique_ptr<TStatusEmissaoEmpresasResponse> ConsultaStatusEmissaoEmpresas();
  // True when the issuer accepted the request to shut down (status 200); never raises.
  bool FinalizaAPI();
  std::unique_ptr<TProcessosEmExecucaoResponse> ProcessosEmExecucao();
  std::unique_ptr<TInformacoesSistemaResponse> InformacoesSistema();
  bool ArmazenamentoAPI();
  std::unique_ptr<TConsultarArmazenamentoDisco> ArmazenamentoDiscAPI();

  // Documents. The send raises on every failure (a generic error carrying the issuer's error
  // text when its answer has one); the others raise only for an answer with a JSON error body.
  std::unique_ptr<TNFCEResponse> EnviarNFCE(const TNfce& pNFCE);
  std::unique_ptr<TCancelamentoNFCeResponse> CancelarNFCE(const TCancelamentoNFCE& pNFCE);
  std::unique_ptr<TConsultaNotasResponse> ConsultarNota(const std::string& pCNPJ, const std::string& pChaveAcesso,
                                                        bool pNaoRetornaXml, bool pNaoRetornaStatusSefaz);
  // None, without sending, when the number or the series is not an integer.
  std::unique_ptr<TConsultaNotasResponse> ConsultarNotaPeloNumeroESerie(const std::string& pCNPJ,
                                                                        const std::string& pNumero,
                                                                        const std::string& pSerie, bool pNaoRetornaXml,
                                                                        bool pNaoRetornaStatusSefaz);
  std::unique_ptr<TConsultaContingenciaResponse> ConsultarStatusContingencia(const std::string& pCNPJ,
                                                                             TDateTime pVersion,
                                                                             const std::string& pSerie);
  // Number and series of the new request come from the old key (characters 26-34 and 23-25).
  std::unique_ptr<TAlteracaoNotasResponse> AlterarNotaRejeitada(const std::string& pCNPJ,
                                                                const std::string& pChaveAcessoOld,
                                                                const std::string& pChaveAcessoNew);
  // Always asks for the number to be voided.
  std::unique_ptr<TExclusaoNotasResponse> ExcluirNotaRejeitada(const std::string& pCNPJ,
                                                               const std::string& pChaveAcesso);
  std::unique_ptr<TReenvioEmailSMSResponse> ReenviarEmailSMS(const std::string& pCNPJ,
                                                             const std::vector<std::string>& pColecaoChavesAcesso,
                                                             const std::vector<std::string>& pColecaoEmails);

  // Companies and users; the CSC and the passwords never reach the log.
  std::unique_ptr<TBaseEmpresaResponse> CadastrarEmpresa(const TEmpresa& pEmpresa);
  // The user as the issuer stored it (status 200 or 201).
  std::unique_ptr<TUsuario> CadastrarUsuario(const TUsuario& pUsuario);
  // The CNPJ and the login travel as one percent-encoded path segment.
  std::unique_ptr<TEmpresa> BuscaEmpresaPorCNPJ(const std::string& pCNPJ);
  std::unique_ptr<TUsuario> BuscaUsuarioPorLogin(const std::string& pLogin);

 private:
  // Lets the tests reach the token steps that no public operation isolates.
  friend struct TNFCEApiAcessoTeste;

  std::unique_ptr<THTTPConnectionClient> NovoHolder();
  std::shared_ptr<const TToken> TokenAtual() const;

  bool PreparaRequest(THTTPConnectionClient& pHolder, const std::string& pPath, int pTentativa);
  bool PreparaRequestComLogoff(THTTPConnectionClient& pHolder, const std::string& pPath);
  bool TokenValido(const std::shared_ptr<const TToken>& pToken);
  void GeraToken(THTTPConnectionClient& pHolder, const std::string& pUsuario, const std::string& pSenha,
                 std::string& pToken);
  bool Logoff();
  // Sends the token to one of the token endpoints with the OAuth client's authentication;
  // transport errors come back as generic errors with the same message.
  void EnviaToken(THTTPConnectionClient& pHolder, const std::string& pPath, const TToken& pToken);
  void LogaFalhaToken(const TRESTResponse& pResposta);
  // Why nothing may be sent through a connection with these ends; empty when it may.
  std::optional<std::string> VerificaConexao(const platform::TcpConnectionEnds& pPontas);

  // One send of the document: a fresh token, then the POST; nothing is sent (status 0) when
  // the preparation fails.
  void ExecutaEnvio(THTTPConnectionClient& pHolder, const std::string& pDocumento);
  // Whether the answer is the issuer's rejection of the token ("error": "invalid_token").
  bool ErroTokenInvalido(const std::string& pTexto);

  // The error text of a failed answer ("error" of its JSON), kept in vMsgErro; none when the
  // text is blank or is not an error answer.
  std::optional<std::string> TrataErroAPI(const std::string& pTexto);

  // Runs one operation of the table: prepares, sends, checks the status and reads the answer
  // into `pClasseResposta` (null: no reading).
  TResultadoOperacao Executa(const TOperacaoApi& pOperacao, const TChamadaApi& pChamada,
                             const TClasseJson* pClasseResposta);
  template <class TResposta>
  std::unique_ptr<TResposta> ExecutaLeitura(const TOperacaoApi& pOperacao, const TChamadaApi& pChamada);

  const TImplantacao::Api vCredenciais;
  const platform::TrustedUsers vDonosConfiaveis;
  Clock& vRelogio;
  TLogArquivo& vLog;
  std::unique_ptr<TConexoesHttp> vConexoes;

  void SetFalhaCredenciais(TFalhaCredenciais pFalha, std::string pMotivo = {}) const;

  mutable std::mutex vEstadoMutex;  // guards the fields below
  std::string vUrlBase;
  std::shared_ptr<const TToken> vToken;
  std::string vMsgErro;
  mutable TUltimaFalhaCredenciais vFalhaCredenciais;
  std::string vUltimaRecusa;  // the refusal last logged; empty once a connection passed
};
