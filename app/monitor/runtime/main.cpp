// Oriel: keeps the local NFC-e issuer running, from the notification area or without a display.
#include <QApplication>
#include <QCoreApplication>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Oriel.CicloUnico.h"
#include "Oriel.Inicializacao.h"
#include "Runtime.Composicao.h"
#include "Oriel.LinhaComando.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Console.h"
#include "platform/Platform.Paths.h"
#include "Runtime.Execucao.Qt.h"
#include "Runtime.InstanciaUnica.Qt.h"
#include "Runtime.Plataforma.Qt.h"
#include "View.Execucao.Qt.h"

namespace {

// The exit code: 0, but for an update run that could not run its cycle.
int Executa(int& argc, char** argv) {
  const std::vector<std::string> argumentos = platform::CommandLineArguments(argc, argv);
  const std::filesystem::path pasta = platform::PathFromUtf8(platform::ExecutableFolder());
  TLogArquivo& log = LogSistema();
  SeparaLogDaConta(log, pasta);
  if (!InicializaOriel(argumentos, AmbienteInicializacao(log))) {
    // The operator asked for Oriel again: the one that runs shows its window.
    QCoreApplication aplicacao(argc, argv);
    PedeJanelaDaPrimeiraCopia(pasta);
    return 0;
  }
  AvisaSePastaAlteravel(pasta, log);
  TServicosOriel servicos(log, pasta, ModoServicoDaMaquina(pasta, log), IniciadaPelaAtualizacao(argumentos));
  if (PedeCicloUnico(argumentos)) {
    servicos.PublicaMetricas(kArquivoMetricasAtualizacao);
    return RodaCicloUnico(servicos.AmbientePainel());
  }
  servicos.PublicaMetricas(kArquivoMetricas);

  if (!DeveTentarTela()) {
    QCoreApplication aplicacao(argc, argv);
    ExecutaSemTela(servicos);
    return 0;
  }
  std::unique_ptr<QApplication> aplicacao;
  {
    TReservaSemTela reserva;
    aplicacao = std::make_unique<QApplication>(argc, argv);
  }
  if (AplicacaoSemTela())
    ExecutaSemTela(servicos);
  else
    ExecutaComTela(*aplicacao, servicos);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the log or anything else starts: a request for help starts nothing. A desktop program
  // has no console of its own: what it answers goes to the one it was started from, if any.
  std::ostringstream saida, erros;
  if (const auto codigo = AtendeLinhaComandoOriel(platform::CommandLineArguments(argc, argv), saida, erros)) {
    platform::AttachParentConsole();
    std::cout << saida.str() << std::flush;
    std::cerr << erros.str() << std::flush;
    return *codigo;
  }
  try {
    return Executa(argc, argv);
  } catch (const std::exception& e) {
    LogSistema().ErroExcecao(nullptr, e);
  }
  // Every other way out of a started Oriel ends with code 0, also the refusal of a second copy.
  return 0;
}
