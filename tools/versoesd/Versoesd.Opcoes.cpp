/*
 * Turns the command line into the settings of one run, and lets the folder's deployment file
 * replace the namespaces. LeOpcoesVersoesd has to run first, because AplicaNamespacesDaImplantacao
 * looks for that file in the folder it has settled.
 */
#include "Versoesd.Opcoes.h"

#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Paths.h"

TOpcoesVersoesd LeOpcoesVersoesd(const std::vector<std::string>& argumentos, const std::filesystem::path& pastaPadrao) {
  const TLinhaDeComando linha =
      LeLinhaDeComando(argumentos, {"--port", "--download-port", "--folder", "--cert", "--key", "--signing-key"});
  TOpcoesVersoesd opcoes;
  // Checked only when given on the command line; the default folder is taken without this check.
  if (const auto pasta = linha.Valor("--folder")) ExigePastaExistente("--folder", *pasta);
  // Made absolute so that a later change of working directory does not move the site.
  opcoes.Pasta = std::filesystem::absolute(
      platform::PathFromUtf8(linha.Valor("--folder").value_or(platform::Utf8FromPath(pastaPadrao))));
  if (const auto porta = linha.Valor("--port")) opcoes.Porta = LeInteiroOpcao("--port", *porta, 0, kPortaMaxima);
  if (const auto porta = linha.Valor("--download-port")) {
    opcoes.PortaDownload = LeInteiroOpcao("--download-port", *porta, 0, kPortaMaxima);
  }
  // Differs exactly when one of the two is present without the other.
  if (linha.Valor("--cert").has_value() != linha.Valor("--key").has_value()) {
    throw EOpcaoInvalida("--cert e --key vão juntos: informe o certificado e a sua chave, ou nenhum dos dois.");
  }
  opcoes.ArquivoCertificado = platform::PathFromUtf8(linha.Valor("--cert").value_or(""));
  opcoes.ArquivoChave = platform::PathFromUtf8(linha.Valor("--key").value_or(""));
  opcoes.ArquivoChaveAssinatura = platform::PathFromUtf8(linha.Valor("--signing-key").value_or(""));
  return opcoes;
}

void AplicaNamespacesDaImplantacao(TOpcoesVersoesd& opcoes, TLogArquivo& log) {
  const std::filesystem::path implantacao = opcoes.Pasta / kNomeArquivoImplantacao;
  if (!std::filesystem::exists(implantacao)) return;
  const TImplantacao::Atualizacao atualizacao = TImplantacao::Carrega(implantacao, log).ATUALIZACAO;
  // An empty namespace leaves the current value in place, so each of the two can be replaced
  // alone.
  if (!atualizacao.NamespaceServico.empty()) opcoes.NamespaceServico = atualizacao.NamespaceServico;
  if (!atualizacao.NamespaceModelo.empty()) opcoes.NamespaceModelo = atualizacao.NamespaceModelo;
}
