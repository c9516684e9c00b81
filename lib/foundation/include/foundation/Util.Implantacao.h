#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class TLogArquivo;

// What an update may bring and how long a new version has to come up. Each has a key of its own in
// [ATUALIZACAO] (sizes in bytes, times in seconds); a missing or unusable value keeps the default.
struct TLimitesAtualizacao {
  std::uint64_t TamanhoMaximoDownload = 512ull << 20;  // "TAMANHO_MAXIMO_DOWNLOAD"
  std::uint64_t TamanhoMaximoExtraido = 1ull << 30;    // "TAMANHO_MAXIMO_EXTRAIDO": all entries of an archive
  std::uint64_t MaximoEntradas = 10000;                // "MAXIMO_ENTRADAS" of an archive
  std::uint64_t ExpansaoMaxima = 100;                  // "EXPANSAO_MAXIMA": unpacked size over the archive's
  std::uint64_t TamanhoMaximoResposta = 4ull << 20;    // "TAMANHO_MAXIMO_RESPOSTA": a WSDL, schema or SOAP answer
  std::chrono::seconds LimiteRespostaEmissor{180};     // "LIMITE_RESPOSTA_EMISSOR": a swapped issuer must answer
  std::chrono::seconds LimiteRespostaMonitor{60};      // "LIMITE_RESPOSTA_MONITOR": a new Oriel must come up
};

// Deployment settings: credentials and hosts written by whoever installs, in "Implantacao.ini"
// beside the executables or, on an installed system, in a folder only root writes (see
// ArquivoImplantacao). Owner and group only. None of these values may reach a log line.
struct TImplantacao {
  struct Api {
    std::string Cliente;  // OAuth client identifier
    std::string Segredo;  // OAuth client secret
    std::string Usuario;
    std::string Senha;
  } API;
  struct Atualizacao {
    std::string Wsdl;
    std::string Download;
    std::string NamespaceServico;
    std::string NamespaceModelo;
    std::string Ca;            // file of trusted roots; empty: the system's trust store
    std::string ChavePublica;  // Ed25519 key (base64) that signs packages; empty: the build's, if any
    TLimitesAtualizacao Limites;
  } ATUALIZACAO;
  struct Banco {
    std::string UsuarioPadrao;
    std::string SenhaPadrao;
  } BANCO;
  struct Monitor {
    std::string ArquivoFinalizaEmissor;
    std::string SiteInternet;  // the site whose answer tells that the internet is reachable
    // The account the issuer runs as; its processes, files and listening socket are trusted like
    // our own. Empty: only our account and root.
    std::string UsuarioEmissor;
  } MONITOR;
  // What a chain's monitoring reads of this shop; nothing here is secret.
  struct Monitoramento {
    std::string PastaMetricas;     // "PASTA_METRICAS": the textfile collector's folder; empty: no metrics file
    std::string EnderecoMetricas;  // "ENDERECO_METRICAS": loopback host:port serving them; empty: not served
    std::string Loja;              // "LOJA": the shop's name on every series; empty: the host name
  } MONITORAMENTO;

  // False when others may write the file: its [ATUALIZACAO] values were then ignored (left empty),
  // since they decide what gets installed, and nothing is to be updated this run.
  bool AtualizacaoConfiavel = true;

  // Reads the file; a missing file gives empty values (the stop-request file keeps its default)
  // and one ERRO line naming the file, as does a file that cannot be read or is not text (the
  // line then also says why; such a file is taken as missing). A file that others may read gets
  // one ALERTA line (it holds the issuer's credentials); one that others may write, one ERRO line
  // and no [ATUALIZACAO] values. A limit that is not a whole number in its range gets one ERRO line
  // naming the key and keeps its default. The lines go to `log`, which is asked for only when there
  // is a line to write: a program whose settings are in order opens no log for them.
  using TLogSobDemanda = std::function<TLogArquivo&()>;
  static TImplantacao Carrega(const std::filesystem::path& arquivo, const TLogSobDemanda& log);
  static TImplantacao Carrega(const std::filesystem::path& arquivo, TLogArquivo& log);

  // The settings beside the running executable, read once into the process-wide log; only the
  // process-wide accessors use it, our programs read their own.
  static const TImplantacao& get();
};

constexpr const char* kNomeArquivoImplantacao = "Implantacao.ini";

// Where a program in folder `pasta` reads its deployment settings: the file beside it when there is
// one (a demo, a developer's tree, a manual install), else the system's file when there is one
// (the package keeps it in /etc/veltra/nfce, where only root writes, since the programs' folder
// belongs to the service account); else the one beside it, whose absence the reading reports.
std::filesystem::path ArquivoImplantacao(const std::filesystem::path& pasta);
std::filesystem::path ArquivoImplantacao(const std::filesystem::path& pasta, const std::filesystem::path& doSistema);

// The system's file: none on Windows, whose installer keeps it beside the programs.
std::filesystem::path ArquivoImplantacaoDoSistema();

// Where the stop-request file is looked for unless the deployment settings say otherwise.
std::string ArquivoFinalizaEmissorPadrao();

// The public site asked for when the deployment settings name none.
std::string SiteInternetPadrao();
