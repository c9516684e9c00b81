// versoesd: the stand-in update site. See Versoesd.Ajuda.cpp (or run with --help) for what it does.
#include <iostream>

#include "Versoesd.Ajuda.h"
#include "Versoesd.CertificadoSite.h"
#include "Versoesd.Opcoes.h"
#include "Ferramenta.Porta.h"
#include "Versoesd.Site.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.Signals.h"
#include "platform/Platform.Console.h"

namespace {

// Returns the process exit code: kSaidaSemPorta when Abre fails, 0 when both loops ended by a
// stop, kSaidaFalha when either one failed. Exceptions are left to main.
int Serve(const TOpcoesVersoesd& opcoes, TLogArquivo& log) {
  const TCertificadoPem certificado = CertificadoDoSite(opcoes, log);
  TSiteVersoes site(opcoes, certificado, log);
  std::string motivo;
  if (!site.Abre(motivo)) {
    log.Erro("versoesd", motivo + " Encerrando.");
    std::cerr << "versoesd: " << motivo << '\n';
    return kSaidaSemPorta;
  }
  // Printed after Abre, so these ports are already bound. The endl flushes before Serve blocks;
  // otherwise a process reading through a pipe could wait for the lines indefinitely.
  std::cout << "listening on " << kEnderecoLoopback << ":" << site.Porta() << '\n'
            << "https listening on " << kEnderecoLoopback << ":" << site.PortaDownload() << std::endl;
  log.Info("versoesd", "Serviço de versões em " + site.EnderecoWsdl() + "; downloads em " + site.EnderecoDownload() +
                           " (namespaces " + opcoes.NamespaceServico + " e " + opcoes.NamespaceModelo + ").");
  // Declared after site, so it is destroyed before the object its callback refers to. Para() makes
  // both listen loops return, which lets site.Serve() below finish.
  const platform::ShutdownSignalWatcher encerramentoPorSinal([&log, &site](std::string_view sinal) {
    log.Info("versoesd", "Sinal " + std::string(sinal) + " recebido: o servidor será encerrado.");
    site.Para();
  });
  const bool terminouBem = site.Serve();
  if (!terminouBem) log.Erro("versoesd", "O servidor parou de aceitar conexões por uma falha.");
  log.Info("versoesd", "Servidor finalizado.");
  return terminouBem ? 0 : kSaidaFalha;
}

}  // namespace

int main(int argc, char** argv) {
  VersaoSistema = VERSOESD_VERSAO;
  platform::IgnoreBrokenPipes();  // a client that hangs up must not end the server

  platform::UseUtf8Console();
  const std::vector<std::string> linha = platform::CommandLineArguments(argc, argv);
  // A value here is the exit code of a request already answered, so the program ends before
  // reading options or opening a log.
  if (const auto saida = AtendePedidoPadrao(linha, ProgramaVersoesd(), std::cout)) return *saida;
  const std::filesystem::path pastaPadrao = platform::PathFromUtf8(platform::ExecutableFolder());
  TOpcoesVersoesd opcoes;
  // The log does not exist yet, because its folder comes from these options, so a refused command
  // line is reported on stderr only.
  try {
    opcoes = LeOpcoesVersoesd(linha, pastaPadrao);
  } catch (const EOpcaoInvalida& erro) {
    return RecusaLinhaComando(ProgramaVersoesd(), erro.what(), std::cerr);
  }

  TLogArquivo log("versoesd", opcoes.Pasta / "log", SystemClock());
  // Has to come before Serve: the site copies opcoes when constructed, so a later change would not
  // reach it.
  AplicaNamespacesDaImplantacao(opcoes, log);
  log.Info("versoesd",
           "Iniciando versoesd " + VersaoSistema + " na pasta " + platform::Utf8FromPath(opcoes.Pasta) + ".");
  try {
    return Serve(opcoes, log);
  } catch (const std::exception& erro) {
    log.Erro("versoesd", std::string("Falha inesperada; o servidor foi encerrado: ") + erro.what());
    std::cerr << "versoesd: " << erro.what() << '\n';
    return kSaidaFalha;
  }
}
