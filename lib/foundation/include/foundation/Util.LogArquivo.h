#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>
#include <atomic>

#include "foundation/Util.Clock.h"
#include "foundation/Util.Enum.h"
#include "foundation/Util.Exception.h"

// Who wrote a log line: nobody (shown as "*"), a class name, or an object whose class is named.
class LogSender {
 public:
  LogSender(std::nullptr_t) {}
  LogSender(const char* className) : name_(className ? className : "") {}
  LogSender(std::string_view className) : name_(className) {}
  LogSender(const std::string& className) : name_(className) {}
  template <class T>
  requires std::is_class_v<T> LogSender(const T* object)
      : name_(object ? ClassNameOf(typeid(*object)) : std::string()) {}

  const std::string& ClassName() const { return name_; }

 private:
  std::string name_;
};

// The daily log: one text file per calendar day in the folder "log" beside the executable.
// Callers never wait for the disk: lines go to a queue that one writer thread empties in call
// order. Time stamp, version and thread are taken at the call. Every queued line, then the
// closing line, reaches the file before the writer goes away.
class TLogArquivo {
 public:
  // An empty prefix takes the executable's file name without extension.
  explicit TLogArquivo(const std::string& pPrefixoLog = "");
  // Writes into `pastaLog` with the time of `clock`; for the tests and for programs that keep
  // their log elsewhere.
  TLogArquivo(const std::string& pPrefixoLog, std::filesystem::path pastaLog, const Clock& clock);
  ~TLogArquivo();

  TLogArquivo(const TLogArquivo&) = delete;
  TLogArquivo& operator=(const TLogArquivo&) = delete;

  void Debug(LogSender pObj, std::string_view pTexto);
  void Info(LogSender pObj, std::string_view pTexto);
  void Alerta(LogSender pObj, std::string_view pTexto);
  void Erro(LogSender pObj, std::string_view pTexto);
  void AlertaExcecao(LogSender pObj, const std::exception& E);
  void ErroExcecao(LogSender pObj, const std::exception& E);

  // Path of today's file.
  std::string NomeLog();

  // From now on (lines already queued included) writes in `pConta`'s own folder inside the log
  // folder, made owner-only, so that accounts sharing the log folder never write, replace or read
  // each other's files. When that folder cannot be ours alone (a link, another account's), the
  // lines are lost, as said once on standard error and in the system log.
  void UsaPastaDaConta(const std::string& pConta);

  bool LogAtivo() const { return vLogAtivo.load(std::memory_order_relaxed); }
  void SetLogAtivo(bool ativo) { vLogAtivo.store(ativo, std::memory_order_relaxed); }

  // A day's file that reached this size is moved aside as "<name>.1.txt" (replacing the one moved
  // aside before) and the day goes on in a new file, so a noisy day keeps two files' worth at most.
  void SetTamanhoMaximoArquivo(std::uintmax_t pBytes) { vTamanhoMaximo.store(pBytes, std::memory_order_relaxed); }

  // Waits until every line queued before the call is in its file (or was lost to a file that
  // could not be opened).
  void Flush();

  // Writes the closing line after everything queued and stops the writer; later lines are
  // dropped. Runs once; the destructor calls it.
  void Finaliza();

 private:
  // The queued lines, one after the other in blocks of bytes that are kept from round to round:
  // appending a line copies its bytes and, once there are blocks enough, allocates nothing; a
  // longer queue takes one more block and never copies the lines already queued.
  class FilaDeLinhas {
   public:
    struct Cabecalho {
      TDateTime momento;
      std::uint32_t thread;
      TTipoLog tipo;
      std::uint32_t tamanhoRemetente;
      std::uint32_t tamanhoVersao;
      std::uint32_t tamanhoTexto;
    };
    struct Linha {
      Cabecalho cabecalho;
      std::string_view remetente;
      std::string_view versao;
      std::string_view texto;
    };

    FilaDeLinhas();
    void Acrescenta(const Cabecalho& cabecalho, std::string_view remetente, std::string_view versao,
                    std::string_view texto);
    // Calls `visita(linha)` for each line in order.
    template <class Visita>
    void ParaCada(Visita visita) const;
    bool Vazia() const { return vAtual == 0 && vBlocos[0].usados == 0; }
    void Esvazia();
    void Troca(FilaDeLinhas& outra) noexcept {
      vBlocos.swap(outra.vBlocos);
      std::swap(vAtual, outra.vAtual);
    }

   private:
    struct Bloco {
      std::unique_ptr<char[]> bytes;
      std::size_t capacidade = 0;
      std::size_t usados = 0;
    };
    std::vector<Bloco> vBlocos;
    std::size_t vAtual = 0;  // the block being filled
  };

  void EscreveLog(LogSender pObj, TTipoLog pTipo, std::string_view pTexto);
  void Enfileira(LogSender pObj, TTipoLog pTipo, std::string_view pTexto, bool ultima);
  void Escritor();
  std::string NomeArquivoDoDia(TDateTime dia);
  void GravaLote(const FilaDeLinhas& lote);
  void AvisaArquivoRecusado(const std::string& pArquivo, const std::string& pMotivo);
  static void AvisaForaDoLog(const std::string& pMotivo);
  void RotacionaSeCheio(const std::string& pArquivo) const;

  std::filesystem::path vPasta;
  std::string vPrefixoLog;
  const Clock& vRelogio;

  std::mutex vNomeMutex;
  std::string vNomeArquivoLog;
  TDateTime vDataLog = 0;

  std::atomic<bool> vLogAtivo{true};
  std::atomic<bool> vPastaRecusada{false};  // the account's own folder could not be had: lines are lost
  std::atomic<std::uintmax_t> vTamanhoMaximo{std::uintmax_t{16} * 1024 * 1024};

  std::mutex vFilaMutex;
  std::condition_variable vTemTrabalho;
  std::condition_variable vGravou;
  FilaDeLinhas vFila;
  bool vEscritorAguardando = false;
  std::uint64_t vEnfileiradas = 0;
  std::uint64_t vGravadas = 0;
  std::string vArquivoRecusado;  // the writer thread's own: the last file refused (a link, another's)
  bool vFinalizado = false;
  std::mutex vJoinMutex;
  std::thread vThreadEscritora;
};
