#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.SocketOwners.h"

class IDestinoCorpo;
class TConjuntoConexoes;
struct TEstadoTransferencia;

// Time and size limits of one transfer; a zero leaves that limit off.
struct TLimitesTransferencia {
  std::chrono::milliseconds Total{0};    // the whole exchange
  std::chrono::milliseconds Conexao{0};  // until connected
  // A transfer slower than VelocidadeMinima bytes per second for the whole period is abandoned,
  // so a silent server never holds the caller for ever.
  long VelocidadeMinima = 0;
  std::chrono::seconds PeriodoVelocidadeMinima{0};
  std::uint64_t TamanhoMaximoCorpo = 0;  // declared or received, in bytes
};

enum class TFimTransferencia {
  Concluida,        // the whole answer arrived, whatever its status
  Falhou,           // name, connection, TLS, time limit, a body cut short: Erro says which
  Cancelada,        // the cancel switch was set
  ExcedeuLimite,    // the body, declared or received, went beyond TamanhoMaximoCorpo
  DestinoRecusou,   // the body's sink refused a piece
  StatusRecusado,   // a body came with a status outside 2xx where only those are taken
  ConexaoRecusada,  // its check refused the connection before the first byte: Erro says why
};

struct TResultadoTransferencia {
  TFimTransferencia Fim = TFimTransferencia::Falhou;
  std::string Erro;  // libcurl's words when Fim is Falhou
  long Status = 0;
  std::string Razao;  // reason phrase of the last status line, as received
  std::string TipoConteudo;
  long long TamanhoDeclarado = -1;  // the answer's Content-Length; -1 when it gave none
  std::uint64_t Recebidos = 0;      // bytes of body handed to the sink

  bool Concluida() const { return Fim == TFimTransferencia::Concluida; }
};

// One HTTP(S) exchange over libcurl, set up step by step and then run. libcurl is initialised
// once per process on first use; every socket of the transfer is closed on exec, so a program
// started meanwhile never inherits a connection. Unless set: a GET, protocols http and https,
// redirects not followed, no limits, proxies as the environment says.
class TTransferenciaHttp {
 public:
  // With `pConexoes`, the handle and the connections it keeps open are borrowed from there and
  // given back; without, the connection closes at the end. Raises when libcurl cannot start.
  explicit TTransferenciaHttp(TConjuntoConexoes* pConexoes = nullptr);
  ~TTransferenciaHttp();
  TTransferenciaHttp(const TTransferenciaHttp&) = delete;
  TTransferenciaHttp& operator=(const TTransferenciaHttp&) = delete;

  void DefineEndereco(const std::string& pEndereco);
  void SomenteHttps();
  // TLS 1.2 or later; with `pNadaAlem`, exactly 1.2. Peer and host name are always verified.
  void DefineTls12(bool pNadaAlem);
  // Trusted roots; empty keeps the system's trust store.
  void DefineArquivoCA(const std::string& pArquivo);
  void SemProxy();
  // Hosts reached directly whatever the environment says ("localhost,127.0.0.1").
  void SemProxyPara(const std::string& pHosts);
  void SegueRedirecionamentos(long pMaximo);
  void DefineAgente(const std::string& pAgente);
  // Raw header lines ("Name: value"); raises when they cannot be stored.
  void DefineCabecalhos(const std::vector<std::string>& pLinhas);
  // A POST of `pCorpo`, which is not copied and must stay in place until Executa returns.
  void DefinePost(const std::string& pCorpo);
  void DefineAutenticacaoBasica(const std::string& pUsuario, const std::string& pSenha);
  void DefineLimites(const TLimitesTransferencia& pLimites);
  // The transfer ends within about a second once `pCancelada` becomes true.
  void CancelaCom(const std::atomic<bool>& pCancelada);
  // Only a 2xx answer's body reaches the sink; any other ends the transfer before its first byte.
  void CorpoSomenteDeSucesso();
  // Called with the connection's two ends once it is made (or taken up again), before the request's
  // first byte; the reason it gives for a refusal ends the transfer with ConexaoRecusada.
  using TVerificacaoDaConexao = std::function<std::optional<std::string>(const platform::TcpConnectionEnds&)>;
  void VerificaConexaoCom(TVerificacaoDaConexao pVerificacao);

  // Runs the exchange, giving the body to `pDestino` as it arrives.
  TResultadoTransferencia Executa(IDestinoCorpo& pDestino);

  // While Executa runs (for a sink that reports progress): the declared body length, or -1.
  long long TamanhoDeclarado() const;

 private:
  std::unique_ptr<TEstadoTransferencia> v;
};
