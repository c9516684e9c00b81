#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "update/Interface.AtualizacaoAutomatica.h"
#include "update/Interface.RestauracaoVersao.h"
#include "update/WebServiceIntegrador1.h"

class TConexao;
class TLogArquivo;
class TRecursosService;

// How packages are fetched and checked. The TLS version is fixed at 1.2 and certificates are
// always verified; these choose the trusted roots, when a silent transfer is given up, the sizes a
// package may have (an issuer package is tens of MB) and the key that signs packages.
struct TOpcoesDownload {
  std::string ArquivoCA;  // trusted roots; empty: the system's trust store
  std::chrono::milliseconds TempoConexao{30000};
  // A transfer slower than this many bytes per second for the whole period is aborted, so an
  // unanswered download cannot hold every later update cycle for ever.
  long VelocidadeMinima = 1024;
  std::chrono::seconds PeriodoVelocidadeMinima{60};
  std::uint64_t TamanhoMaximoDownload = TLimitesAtualizacao{}.TamanhoMaximoDownload;
  // An archive whose entries add up to more, hold more entries, or unpack to more than this many
  // times its own size is refused whole.
  std::uint64_t TamanhoMaximoExtraido = TLimitesAtualizacao{}.TamanhoMaximoExtraido;
  std::uint64_t MaximoEntradas = TLimitesAtualizacao{}.MaximoEntradas;
  std::uint64_t ExpansaoMaxima = TLimitesAtualizacao{}.ExpansaoMaxima;
  // The Ed25519 public key (32 bytes in base64) whose signature every package must carry in
  // "<nome>.sig" beside it; empty: packages are checked by TLS only.
  std::string ChavePublica;
};

// The options the deployment settings give ("ATUALIZACAO" of Implantacao.ini: CA, CHAVE_PUBLICA,
// else the key a packager built in, and the limits).
TOpcoesDownload OpcoesDownloadDaImplantacao(const TImplantacao::Atualizacao& pAtualizacao);

// Where the update service looks for versions and packages.
struct TEnderecosAtualizacao {
  std::string WSDL;      // the version service's WSDL
  std::string Download;  // folder of documents on the download site ("https://host/documentos/")
};

// Told of each step that changes the files of a staging or an installation, just after it (its
// name, for a reader); a test stops the process there to see what a crash at that moment leaves.
using TPassoArquivos = std::function<void(std::string_view pPasso)>;

// Makes a proxy of the version service (WSDL mode flag, address).
using TFabricaProxyVersao =
    std::function<std::unique_ptr<WebServiceIntegrador>(bool pUsaWSDL, const std::string& pEndereco)>;

// Keeps Oriel and the issuer up to date: asks the version service for a product's published
// version, downloads a newer package into VERSOES_N and unpacks it there, and installs a waiting
// executable with a backup in VERSOES_OLD. A package becomes installable only whole and checked:
// downloaded and unpacked under temporary names, its signature checked when a key is set, and a
// record of it written beside each staged file; a swap installs only a file that matches its
// record and whose version is above the one installed and any refused one. Callers run one operation at a time; the
// flags may be read from any thread.
class TAtualizacaoAutomaticaService : public IAtualizacaoAutomatica, public IRestauracaoVersao {
 public:
  // The process-wide service: deployment settings, the version service's proxy, the log.
  static TAtualizacaoAutomaticaService& get();

  // `pCaminhoPastaLocal` is the application folder (a trailing separator is added).
  TAtualizacaoAutomaticaService(TEnderecosAtualizacao pEnderecos, TOpcoesDownload pOpcoesDownload,
                                TFabricaProxyVersao pFabricaProxy, TRecursosService& pRecursos,
                                std::string pCaminhoPastaLocal, TLogArquivo& pLog);

  TAtualizacaoAutomaticaService(const TAtualizacaoAutomaticaService&) = delete;
  TAtualizacaoAutomaticaService& operator=(const TAtualizacaoAutomaticaService&) = delete;

  // Asks for the published version of one product and, when it is newer than `pVersaoLocal` and
  // than the version installed last, and was not refused, downloads (if asked), checks and unpacks
  // it into VERSOES_N. Never raises; the flags tell the outcome.
  void VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal, const std::string& pComplemento,
                           bool pRealizarDownload) override;

  // Downloads an HTTPS address into VERSOES_N under the address's last segment, through an
  // owner-only temporary file renamed into place only when the whole body arrived within the size
  // limit; true then. Every failure is logged and leaves what was there before.
  bool RealizaDownload(const std::string& pEndereco);

  // Unpacks a ".zip" into `pPastaDestino` (then deletes it when asked), reports false for ".rar",
  // copies any other file there. The archive is unpacked whole into a staging folder first and
  // its entries moved into place only when every one was read to its end within the limits; an
  // entry that would land outside the folder, or a link, fails the whole archive.
  bool ExtraiArquivo(const std::string& pCaminhoArquivo, const std::string& pPastaDestino, bool pDeletaArquivoZip);

  // True when VERSOES_N beside `pCaminhoExeLocal` holds a newer copy of it: one that matches its
  // record, of a version above the installed and any refused one, and dated later (two-second
  // resolution) than the installed file, or with no installed file at all. A copy that fails
  // those checks is removed with one ERRO line. The second argument is not read.
  bool TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) override;

  // Installs that newer copy: the installed file is kept in VERSOES_OLD as "OLD-" + its name, and
  // the copy renamed over it from a temporary name (permissions kept), so the executable's path
  // always holds the whole old or the whole new file. Refused when VERSOES_N or VERSOES_OLD could
  // be redirected (a link, another owner, writable by others). True when the copy is in place; its
  // version is then recorded as installed.
  bool AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) override;

  // Installation from a versions folder: VERSOES_N beside the executable when
  // `pUtilizaCaminhoFixo`, otherwise the network folder that the company database names (returned
  // in `pCaminhoVersoes`). True when that folder holds a newer copy of the executable.
  bool TemNovaVersaoLocal(const std::string& pCaminhoExeLocal, std::string& pCaminhoVersoes, bool pUtilizaCaminhoFixo);
  // Installs that newer copy as AtualizaVersaoLocalBaixada does, deleting it from the folder.
  bool AtualizaVersaoLocal(const std::string& pCaminhoExeLocal, bool pUtilizaCaminhoFixo);

  // The version record, [SISTEMA] VERSAO of an INI file: written with VersaoSistema when missing;
  // true when the running program is not older than the version recorded there.
  bool ValidaVersaoSistemaINI(const std::string& pINI);
  // Records VersaoSistema there; a failure is logged and goes no further.
  void AtualizaVersaoSistemaINI(const std::string& pINI);

  void AvisaEtapas(TAvisoEtapa pAviso) override;
  TVersaoAguardando VersaoAguardando(const std::string& pCaminhoExeLocal) override;
  std::string VersaoInstalada(const std::string& pComplemento) override;

  bool RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) override;
  void RecusaVersaoInstalada(const std::string& pComplemento) override;

  // Writes once, at start, the notice that packages are checked by TLS only, when no key is set.
  void AvisaSeSemAssinatura();

  void SetPassoArquivos(TPassoArquivos pPasso) { vPassoArquivos = std::move(pPasso); }

  // The company database that names the versions folder; without one, no folder is named.
  void SetConexao(TConexao& pConexao) { vConexao = &pConexao; }

  std::string CaminhoPastaLocal() const;
  void SetCaminhoPastaLocal(std::string pCaminho);

  bool TemNovaVersaoDisponivel() const { return vTemNovaVersaoDisponivel; }
  void SetTemNovaVersaoDisponivel(bool pValor) { vTemNovaVersaoDisponivel = pValor; }
  bool TemNovaVersaoBaixada() const { return vTemNovaVersaoBaixada; }
  void SetTemNovaVersaoBaixada(bool pValor) { vTemNovaVersaoBaixada = pValor; }
  bool NovaVersaoBaixadaProntaParaAtualizacao() const { return vNovaVersaoBaixadaProntaParaAtualizacao; }
  void SetNovaVersaoBaixadaProntaParaAtualizacao(bool pValor) { vNovaVersaoBaixadaProntaParaAtualizacao = pValor; }
  bool RealizandoDownloadVersao() const { return vRealizandoDownloadVersao; }
  void SetRealizandoDownloadVersao(bool pValor) { vRealizandoDownloadVersao = pValor; }
  bool VerificandoAtualizacao() const { return vVerificandoAtualizacao; }
  void SetVerificandoAtualizacao(bool pValor) { vVerificandoAtualizacao = pValor; }

 private:
  void LimpaResultados();
  void Passo(std::string_view pPasso) const {
    if (vPassoArquivos) vPassoArquivos(pPasso);
  }
  void Etapa(TEtapaAtualizacao pEtapa) const;
  void RemoveSobrasInterrompidas(const std::filesystem::path& pInstalado);
  bool ConcluiInstalacaoInterrompida(const std::string& pNovo, const std::filesystem::path& pInstalado);
  std::string PastaVersoesNovas() const;
  std::string PastaVersoesAntigas() const;
  void ValidaItem(const ArquivoItem& pItem) const;
  bool PastasSeguras(bool pComAntigas);
  bool VersaoAceita(const ArquivoItem& pItem, const std::string& pComplemento);
  bool ConfereAssinatura(const std::string& pEndereco, const std::filesystem::path& pArquivo, const ArquivoItem& pItem,
                         const std::string& pComplemento);
  std::optional<std::filesystem::path> BaixaParaTemporario(const std::string& pEndereco);
  std::optional<std::vector<std::string>> ExtraiZip(const std::filesystem::path& pArquivo,
                                                    const std::filesystem::path& pPastaDestino);
  bool PreparaPacote(const ArquivoItem& pItem, const std::string& pComplemento, const std::string& pEndereco,
                     const std::filesystem::path& pBaixado);
  bool NovoExecutavelVerificado(const std::string& pNovo);
  std::string EnderecoPacote(const ArquivoItem& pItem) const;
  std::string CaminhoVersoesDoBancoDeDados();
  bool InstalaExecutavel(const std::string& pCaminhoExeLocal, const std::string& pNovo);
  bool EMaisNovoQueOLocal(const std::string& pNovo, const std::string& pCaminhoExeLocal, const std::string& pOrigem);
  bool CopiaNovoExecutavel(const std::string& pNovo, const std::string& pInstalado, const std::string& pBackup);

  TEnderecosAtualizacao vEnderecos;
  TOpcoesDownload vOpcoesDownload;
  TFabricaProxyVersao vFabricaProxy;
  TRecursosService& vRecursos;
  TLogArquivo& vLog;
  TConexao* vConexao = nullptr;
  TPassoArquivos vPassoArquivos;
  mutable std::mutex vAvisoMutex;
  TAvisoEtapa vAvisoEtapa;

  mutable std::mutex vCaminhoMutex;
  std::string vCaminhoPastaLocal;

  std::atomic<bool> vTemNovaVersaoDisponivel{false};
  std::atomic<bool> vTemNovaVersaoBaixada{false};
  std::atomic<bool> vNovaVersaoBaixadaProntaParaAtualizacao{false};
  std::atomic<bool> vRealizandoDownloadVersao{false};
  std::atomic<bool> vVerificandoAtualizacao{false};
};
