#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Util.Exception.h"
#include "net/Net.Conexoes.h"
#include "net/Net.Transferencia.h"

// The HTTP layer of the issuer's API client, over lib/net: one client (address, authenticator,
// content type), one request (method, time limit, headers, form fields, body) and one response.
// A request goes to the client's address exactly as set; headers travel unencoded; form fields
// are sent URL-encoded in the order added; an attached authenticator adds basic authentication.
// Executing raises when no answer arrives, when the answer is larger than kTamanhoMaximoResposta
// and when the answer's status is 500 or above (the response then still holds status, reason and
// body); lower statuses never raise. A body declared as ISO-8859-1 or Windows-1252 is read into
// UTF-8; the reason phrase is kept fit to quote in a log line.

class TRESTRequest;
class TRESTResponse;

// What the requests of one client share: connections kept open between requests, and a switch
// that cancels every transfer in flight, for a program that is ending. The connections close when
// this object goes. Requests without it open and close their own connection and cannot be
// cancelled.
class TConexoesHttp {
 public:
  explicit TConexoesHttp(bool pReutiliza = true) : vReutiliza(pReutiliza) {}
  TConexoesHttp(const TConexoesHttp&) = delete;
  TConexoesHttp& operator=(const TConexoesHttp&) = delete;

  bool Reutiliza() const { return vReutiliza; }
  // Transfers in flight end within about a second, failing with kMensagemCancelada; later ones
  // fail at once.
  void Cancela() { vCancelada = true; }
  bool Cancelada() const { return vCancelada; }
  const std::atomic<bool>& SinalCancelamento() const { return vCancelada; }

  // Sees every request just before it is sent; set before the first request (tests read the
  // time limits with it).
  using TObservador = std::function<void(const TRESTRequest&)>;
  void SetObservador(TObservador pObservador) { vObservador = std::move(pObservador); }
  const TObservador& Observador() const { return vObservador; }

  // Where transfers borrow a connection; null when connections are not kept.
  TConjuntoConexoes* Conjunto() { return vReutiliza ? &vConjunto : nullptr; }

  // Checks every connection of the requests, new or kept, before their first byte; set before the
  // first request. A refusal raises EConexaoRecusada.
  void SetVerificacaoDaConexao(TTransferenciaHttp::TVerificacaoDaConexao pVerificacao) {
    vVerificacao = std::move(pVerificacao);
  }
  const TTransferenciaHttp::TVerificacaoDaConexao& VerificacaoDaConexao() const { return vVerificacao; }

 private:
  const bool vReutiliza;
  TConjuntoConexoes vConjunto;
  std::atomic<bool> vCancelada{false};
  TObservador vObservador;
  TTransferenciaHttp::TVerificacaoDaConexao vVerificacao;
};

// The check of the connection refused it: nothing of the request was sent. The message says why.
class EConexaoRecusada : public Exception {
 public:
  explicit EConexaoRecusada(const std::string& message) : Exception(message) {}
};

class THTTPBasicAuthenticator {
 public:
  THTTPBasicAuthenticator(std::string username, std::string password)
      : vUsername(std::move(username)), vPassword(std::move(password)) {}

  const std::string& Username() const { return vUsername; }
  const std::string& Password() const { return vPassword; }
  void SetUsername(std::string value) { vUsername = std::move(value); }
  void SetPassword(std::string value) { vPassword = std::move(value); }

 private:
  std::string vUsername;
  std::string vPassword;
};

enum class TRESTRequestParameterKind { HttpHeader, GetOrPost };

struct TRESTRequestParameter {
  std::string Name;
  std::string Value;
  TRESTRequestParameterKind Kind = TRESTRequestParameterKind::GetOrPost;
};

class TRESTClient {
 public:
  const std::string& BaseURL() const { return vBaseURL; }
  void SetBaseURL(std::string value) { vBaseURL = std::move(value); }

  // Not owned; null when no authentication is attached.
  THTTPBasicAuthenticator* Authenticator() const { return vAuthenticator; }
  void SetAuthenticator(THTTPBasicAuthenticator* value) { vAuthenticator = value; }

  // Empty: the layer's default (form fields as "application/x-www-form-urlencoded").
  const std::string& ContentType() const { return vContentType; }
  void SetContentType(std::string value) { vContentType = std::move(value); }

  std::vector<TRESTRequestParameter>& Params() { return vParams; }
  const std::vector<TRESTRequestParameter>& Params() const { return vParams; }

  TConexoesHttp* Conexoes() const { return vConexoes; }
  void SetConexoes(TConexoesHttp* value) { vConexoes = value; }

 private:
  std::string vBaseURL;
  THTTPBasicAuthenticator* vAuthenticator = nullptr;
  std::string vContentType;
  std::vector<TRESTRequestParameter> vParams;
  TConexoesHttp* vConexoes = nullptr;
};

enum class TRESTRequestMethod { rmPOST, rmGET };

class TRESTResponse {
 public:
  // 0 until something was executed.
  int StatusCode() const { return vStatusCode; }
  const std::string& StatusText() const { return vStatusText; }
  const std::string& Content() const { return vContent; }
  // The body re-written as indented JSON when it parses as JSON, otherwise empty.
  std::string JSONText() const;

  void SetResposta(int statusCode, std::string statusText, std::string content);

 private:
  int vStatusCode = 0;
  std::string vStatusText;
  std::string vContent;
};

class TRESTRequest {
 public:
  static constexpr int kTimeoutPadrao = 60000;
  // Far above any real answer; a larger one is not read to the end.
  static constexpr std::size_t kTamanhoMaximoResposta = 4 * 1024 * 1024;
  static constexpr const char* kMensagemCancelada = "Transferência cancelada";

  TRESTClient* Client() const { return vClient; }
  void SetClient(TRESTClient* value) { vClient = value; }
  TRESTResponse* Response() const { return vResponse; }
  void SetResponse(TRESTResponse* value) { vResponse = value; }

  TRESTRequestMethod Method() const { return vMethod; }
  void SetMethod(TRESTRequestMethod value) { vMethod = value; }
  // Milliseconds for the whole exchange.
  int Timeout() const { return vTimeout; }
  void SetTimeout(int value) { vTimeout = value; }

  std::vector<TRESTRequestParameter>& Params() { return vParams; }
  const std::vector<TRESTRequestParameter>& Params() const { return vParams; }
  void AddParameter(std::string name, std::string value,
                    TRESTRequestParameterKind kind = TRESTRequestParameterKind::GetOrPost);

  void ClearBody();
  void AddBody(std::string body, std::string contentType);
  const std::string& Body() const { return vBody; }
  const std::string& BodyContentType() const { return vBodyContentType; }
  bool HasBody() const { return vHasBody; }

  // Sends the request and fills the response.
  void Execute();

 private:
  TRESTClient* vClient = nullptr;
  TRESTResponse* vResponse = nullptr;
  TRESTRequestMethod vMethod = TRESTRequestMethod::rmPOST;
  int vTimeout = kTimeoutPadrao;
  std::vector<TRESTRequestParameter> vParams;
  std::string vBody;
  std::string vBodyContentType;
  bool vHasBody = false;
};

// The RFC 3986 percent-encoding of one path segment: every byte outside the unreserved set.
std::string CodificaSegmentoUrl(const std::string& segmento);
