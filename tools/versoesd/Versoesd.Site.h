#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "Versoesd.Assinatura.h"
#include "Versoesd.Certificados.h"
#include "Versoesd.Opcoes.h"
#include "Versoesd.Publicacoes.h"
#include "foundation/Util.LogArquivo.h"

// The whole stand-in update site: the version service on plain HTTP and the download site on
// HTTPS, both on 127.0.0.1. Usable in a test's own process as well as by the program.
class TSiteVersoes {
 public:
  TSiteVersoes(const TOpcoesVersoesd& opcoes, const TCertificadoPem& certificado, TLogArquivo& log);
  ~TSiteVersoes();

  TSiteVersoes(const TSiteVersoes&) = delete;
  TSiteVersoes& operator=(const TSiteVersoes&) = delete;

  // Opens both ports; false with `motivo` when one cannot be opened.
  bool Abre(std::string& motivo);
  // Serves until Para(); false when a server stopped by a failure.
  bool Serve();
  // Serves on threads of its own until Para() or the destruction.
  void IniciaEmSegundoPlano();
  void Para();

  int Porta() const { return vPorta; }
  int PortaDownload() const { return vPortaDownload; }
  // "http://127.0.0.1:PORT/tarvosync/services/WebServiceIntegrador?wsdl"
  std::string EnderecoWsdl() const;
  // "https://localhost:PORT/documentos/"
  std::string EnderecoDownload() const;

 private:
  TOpcoesVersoesd vOpcoes;
  TLogArquivo& vLog;
  TArquivoPublicacoes vPublicacoes;
  TAssinadorPacotes vAssinador;
  httplib::Server vServico;
  std::unique_ptr<httplib::SSLServer> vDownloads;
  int vPorta = -1;
  int vPortaDownload = -1;
  std::thread vThreadServico;
  std::thread vThreadDownloads;
};
