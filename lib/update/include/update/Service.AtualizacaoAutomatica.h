#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Util.GlobalVAR.h"
#include "update/Interface.AtualizacaoAutomatica.h"
#include "update/WebServiceIntegrador1.h"

class TConexao;
class TLogArquivo;
class TRecursosService;

// Limits of a package download. The TLS version is fixed at 1.2 and certificates are always
// verified; these only choose the trusted roots and when a silent transfer is given up.
struct TOpcoesDownload {
  std::string ArquivoCA;  // trusted roots; empty: the system's trust store
  std::chrono::milliseconds TempoConexao{30000};
  // A transfer slower than this many bytes per second for the whole period is aborted, so an
  // unanswered download cannot hold every later update cycle for ever.
  long VelocidadeMinima = 1024;
  std::chrono::seconds PeriodoVelocidadeMinima{60};
};

// Where the update service looks for versions and packages.
struct TEnderecosAtualizacao {
  std::string WSDL;      // the version service's WSDL
  std::string Download;  // folder of documents on the download site ("https://host/documentos/")
};

// Makes a proxy of the version service (WSDL mode flag, address).
using TFabricaProxyVersao =
    std::function<std::unique_ptr<WebServiceIntegrador>(bool pUsaWSDL, const std::string& pEndereco)>;

// Keeps Oriel and the issuer up to date: asks the version service for a product's published
// version, downloads a newer package into VERSOES_N and unpacks it there, and installs a waiting
// executable with a backup in VERSOES_OLD. Callers run one operation at a time; the flags may be
// read from any thread.
class TAtualizacaoAutomaticaService : public IAtualizacaoAutomatica {
 public:
  // The process-wide service: deployment settings, the version service's proxy, the log.
  static TAtualizacaoAutomaticaService& get();

  // `pCaminhoPastaLocal` is the application folder (a trailing separator is added).
  TAtualizacaoAutomaticaService(TEnderecosAtualizacao pEnderecos, TOpcoesDownload pOpcoesDownload,
                                TFabricaProxyVersao pFabricaProxy, TRecursosService& pRecursos,
                                std::string pCaminhoPastaLocal, TLogArquivo& pLog);

  TAtualizacaoAutomaticaService(const TAtualizacaoAutomaticaService&) = delete;
  TAtualizacaoAutomaticaService& operator=(const TAtualizacaoAutomaticaService&) = delete;

  // Asks for the published version of one product and, when it is newer than `pVersaoLocal`,
  // downloads (if asked) and unpacks it into VERSOES_N. Never raises; the flags tell the outcome.
  void VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal, const std::string& pComplemento,
                           bool pRealizarDownload) override;

  // Downloads an HTTPS address into VERSOES_N under the address's last segment; true when the
  // whole body was written. Every failure is logged.
  bool RealizaDownload(const std::string& pEndereco);

  // Unpacks a ".zip" into `pPastaDestino` (then deletes it when asked), reports false for ".rar",
  // copies any other file there. Entries that would land outside the folder fail the whole archive.
  bool ExtraiArquivo(const std::string& pCaminhoArquivo, const std::string& pPastaDestino, bool pDeletaArquivoZip);

  // True when VERSOES_N beside `pCaminhoExeLocal` holds a newer copy of it (dates at two-second
  // resolution). The second argument is not read. Raises when the installed file has no date.
  bool TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) override;

  // Installs that newer copy: the installed file goes to VERSOES_OLD as "OLD-" + its name, the
  // copy takes its place (through a temporary name, permissions kept). When the copy fails the
  // backup is moved back. True when the copy is in place.
  bool AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) override;

  bool RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) override;
  std::string RecusaVersaoBaixada(const std::string& pComplemento) override;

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

  // The company database that names the versions folder; TConexao::get() unless set here.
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
  std::string PastaVersoesNovas() const;
  std::string PastaVersoesAntigas() const;
  void ValidaNomePacote(const std::string& pNome) const;
  std::string EnderecoPacote(const ArquivoItem& pItem) const;
  std::string CaminhoVersoesDoBancoDeDados();
  bool InstalaExecutavel(const std::string& pCaminhoExeLocal, const std::string& pNovo);
  bool EMaisNovoQueOLocal(const std::string& pNovo, const std::string& pCaminhoExeLocal, const std::string& pOrigem);
  // The record of the versions downloaded and refused per product, in VERSOES_OLD.
  std::string ArquivoRegistroVersoes() const;
  void RegistraVersaoBaixada(const std::string& pComplemento, const std::string& pVersao);
  // True when `pVersao` is not newer than the version of that product refused last.
  bool VersaoRecusada(const std::string& pComplemento, const std::string& pVersao) const;
  bool CopiaNovoExecutavel(const std::string& pNovo, const std::string& pInstalado, const std::string& pBackup,
                           bool pInstaladoFoiMovido);

  TEnderecosAtualizacao vEnderecos;
  TOpcoesDownload vOpcoesDownload;
  TFabricaProxyVersao vFabricaProxy;
  TRecursosService& vRecursos;
  TLogArquivo& vLog;
  TConexao* vConexao = nullptr;

  mutable std::mutex vCaminhoMutex;
  std::string vCaminhoPastaLocal;

  std::atomic<bool> vTemNovaVersaoDisponivel{false};
  std::atomic<bool> vTemNovaVersaoBaixada{false};
  std::atomic<bool> vNovaVersaoBaixadaProntaParaAtualizacao{false};
  std::atomic<bool> vRealizandoDownloadVersao{false};
  std::atomic<bool> vVerificandoAtualizacao{false};
};
