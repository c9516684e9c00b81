#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Ferramenta.Opcoes.h"

class TLogArquivo;

// How one run of the stand-in update site is set up: built-in defaults, then the folder's
// "Implantacao.ini" for the namespaces, then the command line.
struct TOpcoesVersoesd {
  int Porta = 32100;            // the version service (WSDL and SOAP), plain HTTP; 0: any free port
  int PortaDownload = 32443;    // the HTTPS download site; 0: any free port
  std::filesystem::path Pasta;  // publications file, documentos/, test CA and log
  // The site's certificate and key given by the caller; both empty: one is issued at start.
  std::filesystem::path ArquivoCertificado;
  std::filesystem::path ArquivoChave;
  // The Ed25519 key (PEM) packages are signed with; empty: the folder's own, made at first start.
  std::filesystem::path ArquivoChaveAssinatura;
  std::string NamespaceServico = "http://servicos.versoes.oriel.example/";
  std::string NamespaceModelo = "http://modelo.versoes.oriel.example/";
};

// Reads the arguments (without the program name) over the defaults; throws EOpcaoInvalida for an
// unknown option, a missing or unusable value, a folder that does not exist, or only one of
// certificate and key.
TOpcoesVersoesd LeOpcoesVersoesd(const std::vector<std::string>& argumentos, const std::filesystem::path& pastaPadrao);

// Takes the namespaces of the folder's "Implantacao.ini", when it names them; what the reading of
// that file has to say goes to `log`.
void AplicaNamespacesDaImplantacao(TOpcoesVersoesd& opcoes, TLogArquivo& log);
