/*
 * Runs two httplib servers on the loopback address as one unit: a plain HTTP one for the version
 * service and an HTTPS one for the downloads, both given the same publications object and log.
 * Abre binds both ports and must succeed before Serve, which blocks, or IniciaEmSegundoPlano,
 * which returns once both loops run. Para stops both; the destructor calls it and joins any thread
 * still joinable.
 */
#include "Versoesd.Site.h"

#include <atomic>

#include "Ferramenta.Porta.h"
#include "Versoesd.Downloads.h"
#include "Versoesd.ServicoVersoes.h"

TSiteVersoes::TSiteVersoes(const TOpcoesVersoesd& opcoes, const TCertificadoPem& certificado, TLogArquivo& log)
    : vOpcoes(opcoes), vLog(log), vPublicacoes(opcoes.Pasta / kArquivoPublicacoes, log), vAssinador(opcoes, log) {
  // The lambda keeps its own copy of the certificate, so the caller's need not outlive this call.
  // A failed setup shows up later, through is_valid() in Abre.
  vDownloads = std::make_unique<httplib::SSLServer>(
      [certificado](SSL_CTX& contexto) { return UsaCertificadoServidor(contexto, certificado); });
  ConfiguraDownloads(*vDownloads, vOpcoes.Pasta / "documentos", vPublicacoes, vAssinador, vLog);
}

TSiteVersoes::~TSiteVersoes() {
  Para();
  if (vThreadServico.joinable()) vThreadServico.join();
  if (vThreadDownloads.joinable()) vThreadDownloads.join();
}

bool TSiteVersoes::Abre(std::string& motivo) {
  if (!vDownloads->is_valid()) {
    motivo = "O certificado do site de downloads não pôde ser usado.";
    return false;
  }
  vPorta = AbrePortaLoopback(vServico, vOpcoes.Porta);
  if (vPorta < 0) {
    motivo = MotivoPortaFechada(vOpcoes.Porta, "versoesd");
    return false;
  }
  // The WSDL names the address it is served from, known once the port is open.
  ConfiguraServicoVersoes(vServico, vOpcoes, vPublicacoes,
                          "http://" + std::string(kEnderecoLoopback) + ":" + std::to_string(vPorta), vLog);
  vPortaDownload = AbrePortaLoopback(*vDownloads, vOpcoes.PortaDownload);
  if (vPortaDownload < 0) {
    motivo = MotivoPortaFechada(vOpcoes.PortaDownload, "versoesd");
    return false;
  }
  return true;
}

bool TSiteVersoes::Serve() {
  // Read only after the join below, which also keeps the thread's reference from outliving this
  // local.
  std::atomic<bool> downloadsBem{true};
  vThreadDownloads = std::thread([this, &downloadsBem] {
    downloadsBem = vDownloads->listen_after_bind();
    vServico.stop();  // one server down ends the program, not half of it
  });
  const bool servicoBem = vServico.listen_after_bind();
  // Reached however the service loop ended; without it the join would wait on a download loop that
  // nobody stopped.
  vDownloads->stop();
  vThreadDownloads.join();
  return servicoBem && downloadsBem;
}

void TSiteVersoes::IniciaEmSegundoPlano() {
  vThreadServico = std::thread([this] { vServico.listen_after_bind(); });
  vThreadDownloads = std::thread([this] { vDownloads->listen_after_bind(); });
  // stop() is only heard once the loops run.
  while (!vServico.is_running() || !vDownloads->is_running()) std::this_thread::yield();
}

void TSiteVersoes::Para() {
  vServico.stop();
  vDownloads->stop();
}

std::string TSiteVersoes::EnderecoWsdl() const {
  return "http://" + std::string(kEnderecoLoopback) + ":" + std::to_string(vPorta) + kCaminhoServico + "?wsdl";
}

std::string TSiteVersoes::EnderecoDownload() const {
  return "https://localhost:" + std::to_string(vPortaDownload) + "/documentos/";
}
