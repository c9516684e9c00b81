/*
 * Runs one HTTP exchange on a libcurl easy handle. The constructor takes a handle from the pool or
 * makes one and sets the defaults, the setters become handle options or fields of
 * TEstadoTransferencia, and Executa performs the transfer. Meanwhile libcurl calls back with
 * header lines, body pieces and the connection's ends; those callbacks reach the shared state
 * through its address and note in Resultado.Fim why they abort, which Executa prefers to libcurl's
 * error code. Setters must therefore come before Executa.
 */
#include "net/Net.Transferencia.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>

#include "foundation/Util.Exception.h"
#include "net/Net.Conexoes.h"
#include "net/Net.Destino.h"
#include "platform/Platform.Sockets.h"

namespace {

// The function-local static is initialised once even when threads race here. A failure is
// remembered too, so later constructors throw without trying again.
void IniciaCurl() {
  static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!iniciado) throw Exception("Falha ao iniciar a biblioteca HTTP");
}

// libcurl calls this for a new socket before connecting it; a result other than CURL_SOCKOPT_OK
// would give the connection up.
int FechaNoExec(void*, curl_socket_t socket, curlsocktype) {
  platform::CloseOnExec(socket);
  return CURL_SOCKOPT_OK;
}

struct LiberaLista {
  void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

}  // namespace

// Lives on the heap because libcurl keeps raw pointers to it and to Erro: its address must stay
// the same while a transfer can run.
struct TEstadoTransferencia {
  TConjuntoConexoes* Conexoes = nullptr;
  CURL* Handle = nullptr;
  std::unique_ptr<curl_slist, LiberaLista> Cabecalhos;
  // 0 means no limit, so both size checks test for it first.
  std::uint64_t TamanhoMaximo = 0;
  // Not owned: the caller's flag must outlive the transfer.
  const std::atomic<bool>* Cancelada = nullptr;
  bool SomenteSucesso = false;
  TTransferenciaHttp::TVerificacaoDaConexao Verificacao;

  // What one run gathers while libcurl calls back.
  IDestinoCorpo* Destino = nullptr;
  TResultadoTransferencia Resultado;
  char Erro[CURL_ERROR_SIZE] = {};
};

namespace {

// Gives 0 while no status line has arrived.
long StatusAtual(CURL* pHandle) {
  long status = 0;
  curl_easy_getinfo(pHandle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Starts at -1, which is also libcurl's answer for an unknown length, so a failed query reads the
// same.
long long TamanhoDeclaradoDe(CURL* pHandle) {
  curl_off_t total = -1;
  curl_easy_getinfo(pHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  return static_cast<long long>(total);
}

// Returning less than was given makes libcurl abort the transfer.
std::size_t RecebeCorpo(char* pDados, std::size_t pTamanho, std::size_t pQuantidade, void* pEstado) {
  auto& e = *static_cast<TEstadoTransferencia*>(pEstado);
  const std::size_t bytes = pTamanho * pQuantidade;
  // Comes before the sink sees anything, so the text of a 404 page never mixes with the wanted
  // body.
  if (e.SomenteSucesso) {
    const long status = StatusAtual(e.Handle);
    if (status < 200 || status > 299) {
      e.Resultado.Fim = TFimTransferencia::StatusRecusado;
      return 0;
    }
  }
  // With a limit of 100 and 90 bytes received, a piece of 20 makes 110 and is refused whole, while
  // a piece of 10 still fits. This also covers answers that declare no length.
  if (e.TamanhoMaximo != 0 && e.Resultado.Recebidos + bytes > e.TamanhoMaximo) {
    e.Resultado.Fim = TFimTransferencia::ExcedeuLimite;
    return 0;
  }
  if (!e.Destino->Recebe(std::string_view(pDados, bytes))) {
    e.Resultado.Fim = TFimTransferencia::DestinoRecusou;
    return 0;
  }
  // Counted only once the sink has taken the piece, so refused bytes are left out.
  e.Resultado.Recebidos += bytes;
  return bytes;
}

// Keeps the reason phrase of the last status line (an interim 100 Continue is followed by the
// real one), and refuses at once a body declared larger than the limit.
std::size_t RecebeCabecalho(char* pDados, std::size_t pTamanho, std::size_t pQuantidade, void* pEstado) {
  auto& e = *static_cast<TEstadoTransferencia*>(pEstado);
  const std::string_view linha(pDados, pTamanho * pQuantidade);
  if (linha.starts_with("HTTP/")) {
    // "HTTP/1.1 404 Not Found" shrinks to " 404 Not Found", "404 Not Found", " Not Found" and "Not
    // Found". std::min turns npos into the size, so a line without a phrase, such as "HTTP/2 200",
    // ends up empty instead of making substr throw.
    std::string_view resto = linha.substr(std::min(linha.find(' '), linha.size()));
    resto.remove_prefix(std::min(resto.find_first_not_of(' '), resto.size()));
    resto.remove_prefix(std::min(resto.find(' '), resto.size()));
    resto.remove_prefix(std::min(resto.find_first_not_of(' '), resto.size()));
    while (!resto.empty() && (resto.back() == '\r' || resto.back() == '\n')) resto.remove_suffix(1);
    e.Resultado.Razao = std::string(resto);
  } else if (linha == "\r\n" || linha == "\n") {
    // The blank line closes a header block, so the declared length can be judged before any body
    // arrives.
    const long long declarado = TamanhoDeclaradoDe(e.Handle);
    // The sign test must precede the cast: -1 for an unknown length would become a huge unsigned
    // number and be refused.
    if (e.TamanhoMaximo != 0 && declarado > 0 && static_cast<std::uint64_t>(declarado) > e.TamanhoMaximo) {
      e.Resultado.Fim = TFimTransferencia::ExcedeuLimite;
      return 0;
    }
  }
  return linha.size();
}

// Called by libcurl at least once a second while a transfer runs; non-zero aborts it.
int VerificaCancelamento(void* pCancelada, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // The pointer is to the caller's flag, not to the state. Fim is left alone; Executa recognises
  // the abort by libcurl's code.
  return static_cast<const std::atomic<bool>*>(pCancelada)->load() ? 1 : 0;
}

// Non-zero aborts the transfer before the request is sent.
int VerificaConexao(void* pEstado, char* pEnderecoRemoto, char* pEnderecoLocal, int pPortaRemota, int pPortaLocal) {
  auto& e = *static_cast<TEstadoTransferencia*>(pEstado);
  // Empty means accepted. An exception from the check becomes a refusal, so a check that fails
  // never lets the request go out.
  std::optional<std::string> recusa;
  try {
    recusa = e.Verificacao({pEnderecoLocal, pPortaLocal, pEnderecoRemoto, pPortaRemota});
  } catch (const std::exception& erro) {
    recusa = std::string("Falha ao verificar a conexão: ") + erro.what();
  } catch (...) {  // nothing may cross libcurl's C frames
    recusa = "Falha ao verificar a conexão";
  }
  if (!recusa) return CURL_PREREQFUNC_OK;
  // This abort gives the same libcurl code as a cancellation; Fim set here is what keeps Executa
  // from reporting Cancelada.
  e.Resultado.Fim = TFimTransferencia::ConexaoRecusada;
  e.Resultado.Erro = std::move(*recusa);
  return CURL_PREREQFUNC_ABORT;
}

}  // namespace

TTransferenciaHttp::TTransferenciaHttp(TConjuntoConexoes* pConexoes) : v(std::make_unique<TEstadoTransferencia>()) {
  // Must come before any handle is borrowed or created.
  IniciaCurl();
  v->Conexoes = pConexoes;
  v->Handle = pConexoes ? static_cast<CURL*>(pConexoes->Empresta()) : nullptr;
  if (v->Handle)
    curl_easy_reset(v->Handle);  // options only: open connections stay
  else
    v->Handle = curl_easy_init();
  if (!v->Handle) throw Exception("Falha ao iniciar a biblioteca HTTP");
  CURL* c = v->Handle;
  // The defaults are set on borrowed handles as well, because the reset above wiped them.
  curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, FechaNoExec);
  if (!pConexoes) curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, v->Erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, RecebeCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, v.get());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, RecebeCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, v.get());
}

TTransferenciaHttp::~TTransferenciaHttp() {
  if (v->Conexoes)
    v->Conexoes->Devolve(v->Handle);
  else
    curl_easy_cleanup(v->Handle);
}

// libcurl copies string options, so the argument may go after the call; the body given to
// DefinePost is the exception.
void TTransferenciaHttp::DefineEndereco(const std::string& pEndereco) {
  curl_easy_setopt(v->Handle, CURLOPT_URL, pEndereco.c_str());
}

// Covers the first address and the redirects. SegueRedirecionamentos writes the redirect list as
// well, so whichever of the two runs last decides it.
void TTransferenciaHttp::SomenteHttps() {
  curl_easy_setopt(v->Handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(v->Handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
}

void TTransferenciaHttp::DefineTls12(bool pNadaAlem) {
  long versao = CURL_SSLVERSION_TLSv1_2;
  // The lowest and highest versions occupy separate bits of the same option, so OR combines them.
  if (pNadaAlem) versao |= CURL_SSLVERSION_MAX_TLSv1_2;
  curl_easy_setopt(v->Handle, CURLOPT_SSLVERSION, versao);
  curl_easy_setopt(v->Handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate's name match the host.
  curl_easy_setopt(v->Handle, CURLOPT_SSL_VERIFYHOST, 2L);
}

void TTransferenciaHttp::DefineArquivoCA(const std::string& pArquivo) {
  if (!pArquivo.empty()) curl_easy_setopt(v->Handle, CURLOPT_CAINFO, pArquivo.c_str());
}

void TTransferenciaHttp::SemProxy() { curl_easy_setopt(v->Handle, CURLOPT_PROXY, ""); }

void TTransferenciaHttp::SemProxyPara(const std::string& pHosts) {
  curl_easy_setopt(v->Handle, CURLOPT_NOPROXY, pHosts.c_str());
}

void TTransferenciaHttp::SegueRedirecionamentos(long pMaximo) {
  curl_easy_setopt(v->Handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(v->Handle, CURLOPT_FOLLOWLOCATION, 1L);
  // One redirect beyond pMaximo makes the transfer end as Falhou.
  curl_easy_setopt(v->Handle, CURLOPT_MAXREDIRS, pMaximo);
}

void TTransferenciaHttp::DefineAgente(const std::string& pAgente) {
  curl_easy_setopt(v->Handle, CURLOPT_USERAGENT, pAgente.c_str());
}

void TTransferenciaHttp::DefineCabecalhos(const std::vector<std::string>& pLinhas) {
  v->Cabecalhos.reset();
  for (const std::string& linha : pLinhas) {
    // Returns the head of the list. On failure it returns null and leaves the old list intact,
    // still owned by Cabecalhos.
    curl_slist* nova = curl_slist_append(v->Cabecalhos.get(), linha.c_str());
    if (!nova) throw Exception("Falha ao montar os cabeçalhos HTTP");
    (void)v->Cabecalhos.release();  // the same list, one line longer
    v->Cabecalhos.reset(nova);
  }
  // libcurl does not copy this list, which is why the state owns it.
  curl_easy_setopt(v->Handle, CURLOPT_HTTPHEADER, v->Cabecalhos.get());
}

void TTransferenciaHttp::DefinePost(const std::string& pCorpo) {
  curl_easy_setopt(v->Handle, CURLOPT_POST, 1L);
  // With the size given, a body containing zero bytes goes out whole; otherwise libcurl would stop
  // at the first one.
  curl_easy_setopt(v->Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pCorpo.size()));
  curl_easy_setopt(v->Handle, CURLOPT_POSTFIELDS, pCorpo.c_str());
}

void TTransferenciaHttp::DefineAutenticacaoBasica(const std::string& pUsuario, const std::string& pSenha) {
  curl_easy_setopt(v->Handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(v->Handle, CURLOPT_USERNAME, pUsuario.c_str());
  curl_easy_setopt(v->Handle, CURLOPT_PASSWORD, pSenha.c_str());
}

// Replaces all earlier limits, so a second call must repeat those it wants kept. libcurl enforces
// the times and speeds; the size limit is checked by RecebeCabecalho and RecebeCorpo.
void TTransferenciaHttp::DefineLimites(const TLimitesTransferencia& pLimites) {
  CURL* c = v->Handle;
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(pLimites.Total.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(pLimites.Conexao.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, pLimites.VelocidadeMinima);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(pLimites.PeriodoVelocidadeMinima.count()));
  v->TamanhoMaximo = pLimites.TamanhoMaximoCorpo;
}

void TTransferenciaHttp::CancelaCom(const std::atomic<bool>& pCancelada) {
  v->Cancelada = &pCancelada;
  // libcurl calls the progress function only while NOPROGRESS is off.
  curl_easy_setopt(v->Handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(v->Handle, CURLOPT_XFERINFOFUNCTION, VerificaCancelamento);
  curl_easy_setopt(v->Handle, CURLOPT_XFERINFODATA, &pCancelada);
}

void TTransferenciaHttp::CorpoSomenteDeSucesso() { v->SomenteSucesso = true; }

// An empty function would refuse every connection: calling it throws, and VerificaConexao takes
// that as a refusal.
void TTransferenciaHttp::VerificaConexaoCom(TVerificacaoDaConexao pVerificacao) {
  v->Verificacao = std::move(pVerificacao);
  curl_easy_setopt(v->Handle, CURLOPT_PREREQFUNCTION, VerificaConexao);
  curl_easy_setopt(v->Handle, CURLOPT_PREREQDATA, v.get());
}

long long TTransferenciaHttp::TamanhoDeclarado() const { return TamanhoDeclaradoDe(v->Handle); }

TResultadoTransferencia TTransferenciaHttp::Executa(IDestinoCorpo& pDestino) {
  v->Destino = &pDestino;
  // Clears what an earlier run left, so the object can run again.
  v->Resultado = {};
  v->Erro[0] = '\0';
  TResultadoTransferencia& r = v->Resultado;
  // A switch already set ends the run before any connection is made.
  if (v->Cancelada && v->Cancelada->load()) {
    r.Fim = TFimTransferencia::Cancelada;
    return r;
  }
  // Starts as Concluida rather than the default Falhou, so that a different value after the run
  // can only come from a callback.
  r.Fim = TFimTransferencia::Concluida;
  const CURLcode codigo = curl_easy_perform(v->Handle);
  r.Status = StatusAtual(v->Handle);
  r.TamanhoDeclarado = TamanhoDeclaradoDe(v->Handle);
  char* tipo = nullptr;
  curl_easy_getinfo(v->Handle, CURLINFO_CONTENT_TYPE, &tipo);
  // The text belongs to the handle, so it is copied; the pointer is null when the answer had no
  // Content-Type.
  if (tipo) r.TipoConteudo = tipo;
  // A sink's or limit's verdict set in a callback explains the abort better than libcurl's words.
  if (codigo != CURLE_OK && r.Fim == TFimTransferencia::Concluida) {
    r.Fim = codigo == CURLE_ABORTED_BY_CALLBACK ? TFimTransferencia::Cancelada : TFimTransferencia::Falhou;
    r.Erro = v->Erro[0] != '\0' ? std::string(v->Erro) : std::string(curl_easy_strerror(codigo));
  }
  // An answer without a body never reaches the sink: its status is checked here.
  if (r.Concluida() && v->SomenteSucesso && (r.Status < 200 || r.Status > 299))
    r.Fim = TFimTransferencia::StatusRecusado;
  return r;
}
