#include "foundation/Util.LogArquivo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.PrivateFiles.h"
#include "platform/Platform.SystemLog.h"
#include "platform/Platform.Threads.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Utf8.h"

namespace {

constexpr int kTentativasAbertura = 16;
constexpr std::size_t kLarguraRemetente = 32;
// The longest file path the Windows file functions open; kept on every platform so that the
// log loses the same lines everywhere.
constexpr std::size_t kMaiorCaminho = 259;
// Bytes of one block of queued lines: some thousands of lines.
constexpr std::size_t kBytesPorBloco = 256 * 1024;

std::string PrefixoPadrao() { return platform::Utf8FromPath(platform::ExecutablePath().stem()); }

void AcrescentaCarimboDeTempo(std::string& texto, TDateTime momento) {
  const TDateParts p = DecodeDateTime(momento);
  char buffer[32];
  const int tamanho = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day,
                                    p.Hour, p.Minute, p.Second);
  texto.append(buffer, static_cast<std::size_t>(std::max(tamanho, 0)));
}

// The queue is held only for a copy of some bytes: a caller that finds it taken retries a few
// times before it sleeps, as a sleep and its wake-up cost far more than the wait.
void TomaSemDormir(std::unique_lock<std::mutex>& lock) {
  for (int tentativa = 0; tentativa < 64; ++tentativa) {
    if (lock.try_lock()) return;
    std::this_thread::yield();
  }
  lock.lock();
}

template <class T>
T LeEm(const char* origem) {
  T valor;
  std::memcpy(&valor, origem, sizeof valor);
  return valor;
}

}  // namespace

TLogArquivo::TLogArquivo(const std::string& pPrefixoLog)
    : TLogArquivo(pPrefixoLog, platform::PathFromUtf8(platform::ExecutableFolder()) / "log", SystemClock()) {}

TLogArquivo::TLogArquivo(const std::string& pPrefixoLog, std::filesystem::path pastaLog, const Clock& clock)
    : vPasta(std::move(pastaLog)), vPrefixoLog(pPrefixoLog.empty() ? PrefixoPadrao() : pPrefixoLog), vRelogio(clock) {
  std::error_code ignorado;  // a folder that cannot be made only means lines are lost later
  std::filesystem::create_directories(vPasta, ignorado);
  vDataLog = vRelogio.Today();
  vNomeArquivoLog = NomeArquivoDoDia(vDataLog);
  vThreadEscritora = std::thread([this] { Escritor(); });
}

TLogArquivo::~TLogArquivo() { Finaliza(); }

void TLogArquivo::Debug(LogSender pObj, std::string_view pTexto) {
  EscreveLog(std::move(pObj), TTipoLog::Debug, pTexto);
}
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
    vNomeArquivoLog = platform::Utf8FromPath(
        vPasta / platform::PathFromUtf8("Log" + vPrefixoLog + FormatDateTime("yyyymmdd", dia) + ".txt"));
  }
  return vNomeArquivoLog;
}

std::string TLogArquivo::NomeLog() { return NomeArquivoDoDia(vRelogio.Today()); }

void TLogArquivo::UsaPastaDaConta(const std::string& pConta) {
  std::lock_guard lock(vNomeMutex);
  vPasta /= pConta;
  vNomeArquivoLog.clear();  // named again in the new folder
  if (const std::string motivo = platform::CreateOwnFolder(vPasta); !motivo.empty()) {
    vPastaRecusada = true;
    AvisaForaDoLog("Log recusado: " + motivo + ".");
  }
}

void TLogArquivo::EscreveLog(LogSender pObj, TTipoLog pTipo, std::string_view pTexto) {
  Enfileira(std::move(pObj), pTipo, pTexto, false);
}

TLogArquivo::FilaDeLinhas::FilaDeLinhas() {
  vBlocos.push_back(Bloco{std::make_unique_for_overwrite<char[]>(kBytesPorBloco), kBytesPorBloco, 0});
}

void TLogArquivo::FilaDeLinhas::Acrescenta(const Cabecalho& cabecalho, std::string_view remetente,
                                           std::string_view versao, std::string_view texto) {
  const std::size_t tamanho = sizeof cabecalho + remetente.size() + versao.size() + texto.size();
  if (vBlocos[vAtual].usados + tamanho > vBlocos[vAtual].capacidade) {
    ++vAtual;
    if (vAtual == vBlocos.size() || vBlocos[vAtual].capacidade < tamanho) {
      const std::size_t capacidade = std::max(kBytesPorBloco, tamanho);
      vBlocos.insert(vBlocos.begin() + static_cast<std::ptrdiff_t>(vAtual),
                     Bloco{std::make_unique_for_overwrite<char[]>(capacidade), capacidade, 0});
    }
  }
  Bloco& bloco = vBlocos[vAtual];
  char* destino = bloco.bytes.get() + bloco.usados;
  std::memcpy(destino, &cabecalho, sizeof cabecalho);
  destino += sizeof cabecalho;
  for (const std::string_view parte : {remetente, versao, texto}) {
    std::memcpy(destino, parte.data(), parte.size());
    destino += parte.size();
  }
  bloco.usados += tamanho;
}

void TLogArquivo::FilaDeLinhas::Esvazia() {
  for (std::size_t i = 0; i <= vAtual; ++i) vBlocos[i].usados = 0;
  vAtual = 0;
}

template <class Visita>
void TLogArquivo::FilaDeLinhas::ParaCada(Visita visita) const {
  for (std::size_t i = 0; i <= vAtual; ++i) {
    const char* origem = vBlocos[i].bytes.get();
    const char* const fim = origem + vBlocos[i].usados;
    while (origem < fim) {
      Linha linha{LeEm<Cabecalho>(origem), {}, {}, {}};
      origem += sizeof(Cabecalho);
      linha.remetente = {origem, linha.cabecalho.tamanhoRemetente};
      origem += linha.cabecalho.tamanhoRemetente;
      linha.versao = {origem, linha.cabecalho.tamanhoVersao};
      origem += linha.cabecalho.tamanhoVersao;
      linha.texto = {origem, linha.cabecalho.tamanhoTexto};
      origem += linha.cabecalho.tamanhoTexto;
      visita(linha);
    }
  }
}

// The clock and the thread are read before the lock; under it only the bytes are copied.
void TLogArquivo::Enfileira(LogSender pObj, TTipoLog pTipo, std::string_view pTexto, bool ultima) {
  if (!ultima && !LogAtivo()) return;
  const std::string& remetente = pObj.ClassName();
  const std::string& versao = VersaoSistema;
  const FilaDeLinhas::Cabecalho cabecalho{vRelogio.Now(),
                                          platform::CurrentThreadId(),
                                          pTipo,
                                          static_cast<std::uint32_t>(remetente.size()),
                                          static_cast<std::uint32_t>(versao.size()),
                                          static_cast<std::uint32_t>(pTexto.size())};
  bool acordar;
  {
    std::unique_lock lock(vFilaMutex, std::defer_lock);
    TomaSemDormir(lock);
    if (vFinalizado) return;
    acordar = vEscritorAguardando;
    if (LogAtivo()) {
      vFila.Acrescenta(cabecalho, remetente, versao, pTexto);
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
  FilaDeLinhas lote;
  for (;;) {
    std::uint64_t ate;
    {
      std::unique_lock lock(vFilaMutex);
      // Callers signal only while the writer waits, so a busy writer costs them no wake-up call.
      vEscritorAguardando = true;
      vTemTrabalho.wait(lock, [&] { return !vFila.Vazia() || vFinalizado; });
      vEscritorAguardando = false;
      if (vFila.Vazia()) return;
      lote.Troca(vFila);
      ate = vEnfileiradas;
    }
    GravaLote(lote);
    lote.Esvazia();
    {
      std::lock_guard lock(vFilaMutex);
      vGravadas = ate;
    }
    vGravou.notify_all();
  }
}

// The log cannot tell of its own file: a refused file or folder is told on standard error and in
// the system log, where an administrator sees it.
void TLogArquivo::AvisaForaDoLog(const std::string& pMotivo) {
  std::fprintf(stderr, "%s: %s\n", PrefixoPadrao().c_str(), pMotivo.c_str());
  platform::WriteToSystemLog(PrefixoPadrao(), pMotivo);
}

// Once per file, not once per line.
void TLogArquivo::AvisaArquivoRecusado(const std::string& pArquivo, const std::string& pMotivo) {
  if (pArquivo == vArquivoRecusado) return;
  vArquivoRecusado = pArquivo;
  AvisaForaDoLog(pMotivo);
}

void TLogArquivo::RotacionaSeCheio(const std::string& pArquivo) const {
  std::error_code erro;
  const std::filesystem::path caminho = platform::PathFromUtf8(pArquivo);
  const std::uintmax_t tamanho = std::filesystem::file_size(caminho, erro);
  if (erro || tamanho < vTamanhoMaximo.load(std::memory_order_relaxed)) return;
  std::filesystem::path anterior = caminho;
  anterior.replace_extension(".1.txt");
  // A move that fails leaves the file growing; the next lines try again.
  std::filesystem::rename(caminho, anterior, erro);
}

// Consecutive lines of the same day share one open of their file. A file held elsewhere is tried
// again after a short random pause; when it never opens, those lines are lost, as the caller
// must never be told.
void TLogArquivo::GravaLote(const FilaDeLinhas& lote) {
  thread_local std::minstd_rand aleatorio{std::random_device{}()};
  std::string texto;
  TDateTime dia = -1;
  const auto grava = [&] {
    if (texto.empty()) return;
    const std::string arquivo = NomeArquivoDoDia(dia);
    const bool abrivel = !vPastaRecusada && Utf8Length(arquivo) <= kMaiorCaminho;
    if (abrivel) RotacionaSeCheio(arquivo);
    for (int tentativa = 1; abrivel && tentativa <= kTentativasAbertura; ++tentativa) {
      const platform::AppendOutcome resultado = platform::AppendToFile(platform::PathFromUtf8(arquivo), texto);
      if (resultado == platform::AppendOutcome::Appended) break;
      if (resultado == platform::AppendOutcome::LinkRefused) {
        AvisaArquivoRecusado(arquivo, platform::LinkRefusedMessage(platform::PathFromUtf8(arquivo)));
        break;
      }
      if (resultado == platform::AppendOutcome::ForeignOwner) {
        AvisaArquivoRecusado(arquivo, platform::ForeignOwnerMessage(arquivo));
        break;
      }
      if (tentativa < kTentativasAbertura) std::this_thread::sleep_for(std::chrono::milliseconds(1 + aleatorio() % 16));
    }
    texto.clear();
  };
  lote.ParaCada([&](const FilaDeLinhas::Linha& l) {
    if (const TDateTime diaDaLinha = DateOf(l.cabecalho.momento); diaDaLinha != dia) {
      grava();
      dia = diaDaLinha;
    }
    AcrescentaCarimboDeTempo(texto, l.cabecalho.momento);
    char thread[16];
    std::snprintf(thread, sizeof thread, "%08X", l.cabecalho.thread);
    texto.append(" ").append(l.versao).append(" ").append(thread).append(" ").append(TextoTipoLog(l.cabecalho.tipo));
    texto.append(" : [").append(l.remetente.empty() ? std::string_view("*") : l.remetente);
    if (const auto largura = Utf8Length(l.remetente); !l.remetente.empty() && largura < kLarguraRemetente)
      texto.append(kLarguraRemetente - largura, ' ');
    texto.append("] ").append(l.texto).append("\r\n");
  });
  grava();
}
