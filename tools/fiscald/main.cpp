// fiscald.exe: the stand-in issuer. See Fiscald.Ajuda.cpp (or run with --help) for what it does.
#include <iostream>

#include "Ferramenta.Porta.h"
#include "Fiscald.Ajuda.h"
#include "Fiscald.Opcoes.h"
#include "Fiscald.Porta.h"
#include "Fiscald.Roteador.h"
#include "Fiscald.Servidor.h"
#include "platform/Platform.Memory.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.Signals.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Console.h"

namespace {

// The deployment settings of the folder, or the system's. A credential left empty (or the whole file missing)
// makes every token request fail, which the log says once, naming the keys but never a value.
TImplantacao LeImplantacao(const std::filesystem::path& pasta, TLogFiscald& log) {
  const std::filesystem::path arquivo = ArquivoImplantacao(pasta);
  if (!std::filesystem::exists(arquivo)) {
    log.Erro("Arquivo de implantação não encontrado: " + platform::Utf8FromPath(arquivo) +
             ". Todo pedido de token será recusado.");
    return {};
  }
  TImplantacao implantacao = TImplantacao::Carrega(arquivo, LogSistema);
  std::string faltando;
  for (const auto& [chave, valor] : {std::pair{"CLIENTE", &implantacao.API.Cliente},
                                     {"SEGREDO", &implantacao.API.Segredo},
                                     {"USUARIO", &implantacao.API.Usuario},
                                     {"SENHA", &implantacao.API.Senha}}) {
    if (valor->empty()) faltando += (faltando.empty() ? "" : ", ") + std::string(chave);
  }
  if (!faltando.empty()) {
    log.Erro(platform::Utf8FromPath(arquivo) + ": seção [API] sem " + faltando +
             ". Todo pedido de token será recusado.");
  }
  return implantacao;
}

// Opens the port, serves until the finalize request or a signal, and gives the exit code.
int Serve(const TOpcoesFiscald& opcoes, TLogFiscald& log) {
  const TImplantacao implantacao = LeImplantacao(opcoes.Pasta, log);

  TServidorFiscald servidor(log);
  const int porta = AbrePortaLoopback(servidor, opcoes.Porta);
  if (porta < 0) {
    const std::string motivo = MotivoPortaFechada(opcoes.Porta, "fiscald") + " Encerrando.";
    log.Erro(motivo);
    std::cerr << "fiscald: " << motivo << '\n';
    return kSaidaSemPorta;
  }

  TArquivoEstado estado(opcoes.Pasta / kArquivoEstadoFiscald, log);
  estado.Inicia();
  TRepositorioTokens tokens(SystemClock(), opcoes.ValidadeTokenSegundos);
  TRegistrosFiscald registros(opcoes.Pasta / kArquivoRegistrosFiscald, log);
  registros.Carrega();
  TParada parada;
  const auto encerra = [&parada, &servidor] {
    parada.Para();  // held answers end first, so that the server's workers can be joined
    servidor.stop();
  };
  TContextoFiscald contexto{implantacao.API, tokens,       estado,  registros, log,
                            SystemClock(),   opcoes.Pasta, encerra, parada};
  ConfiguraRotas(servidor, contexto, opcoes.CaminhoBase);
  const platform::ShutdownSignalWatcher encerramentoPorSinal([&log, &encerra](std::string_view sinal) {
    log.Info("Sinal " + std::string(sinal) + " recebido: o servidor será encerrado.");
    encerra();
  });

  TArquivoPorta arquivoPorta(opcoes.Pasta / kArquivoPortaFiscald, porta, log);
  std::cout << "listening on " << kEnderecoLoopback << ":" << porta << std::endl;
  log.Info("Servidor escutando em http://" + std::string(kEnderecoLoopback) + ":" + std::to_string(porta) +
           opcoes.CaminhoBase + " (validade dos tokens: " + std::to_string(opcoes.ValidadeTokenSegundos) + " s).");

  const bool terminouBem = servidor.listen_after_bind();
  if (!terminouBem) log.Erro("O servidor parou de aceitar conexões por uma falha.");
  log.Info("Servidor finalizado.");
  return terminouBem ? 0 : kSaidaFalha;
}

}  // namespace

int main(int argc, char** argv) {
  VersaoSistema = FISCALD_VERSAO;
  platform::IgnoreBrokenPipes();  // a client that hangs up must not end the server
  // A fixed threshold: after a large body (up to 1 MB) glibc would raise its sliding one, serve
  // the next large blocks from the worker threads' arenas and keep them; measured, eight such
  // bodies at once left the server 35 MB larger for good, and with this 2 MB.
  platform::ReturnBlocksFromSizeToSystem(128 * 1024);

  platform::UseUtf8Console();
  const std::vector<std::string> linha = platform::CommandLineArguments(argc, argv);
  if (const auto saida = AtendePedidoPadrao(linha, ProgramaFiscald(), std::cout)) return *saida;
  TArgumentosFiscald argumentos;
  try {
    argumentos = LeArgumentos(linha);
  } catch (const EOpcaoInvalida& erro) {
    return RecusaLinhaComando(ProgramaFiscald(), erro.what(), std::cerr);
  }

  const std::filesystem::path pastaPadrao = platform::PathFromUtf8(platform::ExecutableFolder());
  TLogFiscald log(PastaDosArquivos(argumentos, pastaPadrao), SystemClock());
  TOpcoesFiscald opcoes;
  try {
    opcoes = MontaOpcoes(argumentos, pastaPadrao);
  } catch (const EOpcaoInvalida& erro) {
    log.Erro(std::string("Configuração inválida: ") + erro.what());
    std::cerr << "fiscald: " << erro.what() << '\n';
    return kSaidaOpcaoInvalida;
  }
  log.Info("Iniciando fiscald " + VersaoSistema + " na pasta " + platform::Utf8FromPath(opcoes.Pasta) + ".");

  try {
    return Serve(opcoes, log);
  } catch (const std::exception& erro) {
    log.Erro(std::string("Falha inesperada; o servidor foi encerrado: ") + erro.what());
    std::cerr << "fiscald: " << erro.what() << '\n';
    return kSaidaFalha;
  }
}
