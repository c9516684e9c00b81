#include "foundation/Util.LogArquivo.h"

#include <cstdio>
#include <random>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.Threads.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Utf8.h"

namespace {

constexpr int kTentativasAbertura = 16;
constexpr std::size_t kLarguraRemetente = 32;
// The longest file path the Windows file functions open; kept on every platform so that the
// log loses the same lines everywhere.
constexpr std::size_t kMaiorCaminho = 259;
constexpr std::size_t kCapacidadeInicialFila = 8192;

std::string PrefixoPadrao() { return platform::ExecutablePath().stem().string(); }

std::string CarimboDeTempo(TDateTime momento) {
  const TDateParts p = DecodeDateTime(momento);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
  return buffer;
}

}  // namespace

TLogArquivo::TLogArquivo(const std::string& pPrefixoLog)
    : TLogArquivo(pPrefixoLog, std::filesystem::path(platform::ExecutableFolder()) / "log", SystemClock()) {}

TLogArquivo::TLogArquivo(const std::string& pPrefixoLog, std::filesystem::path pastaLog, const Clock& clock)
    : vPasta(std::move(pastaLog)), vPrefixoLog(pPrefixoLog.empty() ? PrefixoPadrao() : pPrefixoLog), vRelogio(clock) {
  std::error_code ignorado;  // a folder that cannot be made only means lines are lost later
  std::filesystem::create_directories(vPasta, ignorado);
  vDataLog = vRelogio.Today();
  vNomeArquivoLog = NomeArquivoDoDia(vDataLog);
  vFila.reserve(kCapacidadeInicialFila);
  vThreadEscritora = std::thread([this] { Escritor(); });
}

TLogArquivo::~TLogArquivo() { Finaliza(); }

void TLogArquivo::Debug(LogSender pObj, std::string_view pTexto) { EscreveLog(std::move(pObj), TTipoLog::Debug, pTexto); }
void TLogArquivo::Info(LogSender pObj, std::string_view pTexto) { EscreveLog(std::move(pObj), TTipoLog::Info, pTexto); }
void TLogArquivo::Alerta(LogSender pObj, std::string_view pTexto) {
  EscreveLog(std::move(pObj), TTipoLog::Alerta, pTexto);
}
void TLogArquivo::Erro(LogSender pObj, std::string_view pTexto) { EscreveLog(std::move(pObj), TTipoLog::Erro, pTexto); }

void TLogArquivo::AlertaExcecao(LogSender pObj, const std::exception& E) {
  EscreveLog(std::move(pObj), TTipoLog::Alerta, "Exceção " + ExceptionClassName(E) + ": " + E.what());
}

void TLogArquivo::ErroExcecao(LogSender pObj, const std::exception& E) {
  EscreveLog(std::move(pObj), TTipoLog::Erro, "Exceção " + ExceptionClassName(E) + ": " + E.what());
}

std::string TLogArquivo::NomeArquivoDoDia(TDateTime dia) {
  std::lock_guard lock(vNomeMutex);
  if (dia != vDataLog || vNomeArquivoLog.empty()) {
    vDataLog = dia;
    vNomeArquivoLog = (vPasta / ("Log" + vPrefixoLog + FormatDateTime("yyyymmdd", dia) + ".txt")).string();
  }
  return vNomeArquivoLog;
}

std::string TLogArquivo::NomeLog() { return NomeArquivoDoDia(vRelogio.Today()); }

void TLogArquivo::EscreveLog(LogSender pObj, TTipoLog pTipo, std::string_view pTexto) {
  Enfileira(std::move(pObj), pTipo, pTexto, false);
}

void TLogArquivo::Enfileira(LogSender pObj, TTipoLog pTipo, std::string_view pTexto, bool ultima) {
  if (!ultima && !LogAtivo()) return;
  bool acordar;
  {
    std::lock_guard lock(vFilaMutex);
    if (vFinalizado) return;
    acordar = vEscritorAguardando;
    if (LogAtivo()) {
      vFila.push_back(Linha{vRelogio.Now(), platform::CurrentThreadId(), pTipo, pObj.ClassName(), VersaoSistema, std::string(pTexto)});
      ++vEnfileiradas;
    }
    if (ultima) vFinalizado = true;
  }
  if (acordar || ultima) vTemTrabalho.notify_one();
}

void TLogArquivo::Flush() {
  std::unique_lock lock(vFilaMutex);
  const auto alvo = vEnfileiradas;
  vGravou.wait(lock, [&] { return vGravadas >= alvo; });
}

// The closing line is queued under the same lock that closes the queue, so it is the last line.
void TLogArquivo::Finaliza() {
  Enfileira(this, TTipoLog::Info, "**** Log finalizado ****", true);
  vTemTrabalho.notify_one();
  std::lock_guard lock(vJoinMutex);
  if (vThreadEscritora.joinable()) vThreadEscritora.join();
}

void TLogArquivo::Escritor() {
  // The two buffers trade places on every round, so after the first rounds callers append
  // without reallocating.
  std::vector<Linha> lote;
  lote.reserve(kCapacidadeInicialFila);
  for (;;) {
    {
      std::unique_lock lock(vFilaMutex);
      // Callers signal only while the writer waits, so a busy writer costs them no wake-up call.
      vEscritorAguardando = true;
      vTemTrabalho.wait(lock, [&] { return !vFila.empty() || vFinalizado; });
      vEscritorAguardando = false;
      if (vFila.empty()) return;
      lote.swap(vFila);
    }
    const auto quantidade = lote.size();
    GravaLote(lote);
    lote.clear();
    {
      std::lock_guard lock(vFilaMutex);
      vGravadas += quantidade;
    }
    vGravou.notify_all();
  }
}

// Consecutive lines of the same day share one open of their file. A file held elsewhere is tried
// again after a short random pause; when it never opens, those lines are lost, as the caller
// must never be told.
void TLogArquivo::GravaLote(std::vector<Linha>& lote) {
  thread_local std::minstd_rand aleatorio{std::random_device{}()};
  std::string texto;
  for (std::size_t inicio = 0; inicio < lote.size();) {
    const TDateTime dia = DateOf(lote[inicio].momento);
    std::size_t fim = inicio;
    texto.clear();
    for (; fim < lote.size() && DateOf(lote[fim].momento) == dia; ++fim) {
      const Linha& l = lote[fim];
      char thread[16];
      std::snprintf(thread, sizeof thread, "%08X", l.thread);
      std::string remetente = l.remetente.empty() ? std::string("*") : l.remetente;
      if (const auto largura = Utf8Length(remetente); !l.remetente.empty() && largura < kLarguraRemetente)
        remetente.append(kLarguraRemetente - largura, ' ');
      texto += CarimboDeTempo(l.momento) + ' ' + l.versao + ' ' + thread + ' ' + std::string(TextoTipoLog(l.tipo)) +
               " : [" + remetente + "] " + l.texto + "\r\n";
    }
    const std::string arquivo = NomeArquivoDoDia(dia);
    const bool abrivel = Utf8Length(arquivo) <= kMaiorCaminho;
    for (int tentativa = 1; abrivel && tentativa <= kTentativasAbertura; ++tentativa) {
      if (platform::AppendToFile(arquivo, texto)) break;
      if (tentativa < kTentativasAbertura)
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + aleatorio() % 16));
    }
    inicio = fim;
  }
}
