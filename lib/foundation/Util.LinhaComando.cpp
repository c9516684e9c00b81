/*
 * Answers the help and version requests common to command-line programs and words the refusal of a
 * bad command line. AtendePedidoPadrao has PedidoPadrao pick a request from the arguments, writes
 * the answer to the given stream and returns 0 as the exit code, or returns no value so that the
 * program can go on. Output is flushed before a result code is returned.
 */
#include "foundation/Util.LinhaComando.h"

#include <ostream>

#include "platform/Platform.Ascii.h"

bool EhPedidoPadrao(const std::string& pArgumento) {
  return pArgumento == "--help" || pArgumento == "-h" || pArgumento == "--version";
}

namespace {

TPedidoPadrao PedidoComBarra(const std::string& pArgumento) {
  // Slash switches ignore case, unlike the dashed ones: "/Help" is accepted, "--Help" is not.
  const std::string chave = platform::AsciiUpper(pArgumento);
  if (chave == "/?" || chave == "/HELP") return TPedidoPadrao::Ajuda;
  if (chave == "/VERSION") return TPedidoPadrao::Versao;
  return TPedidoPadrao::Nenhum;
}

}  // namespace

TPedidoPadrao PedidoPadrao(const std::vector<std::string>& pArgumentos, bool pChavesComBarra) {
  // The first request found decides: "--version --help" gives the version.
  for (const std::string& argumento : pArgumentos) {
    if (EhPedidoPadrao(argumento)) return argumento == "--version" ? TPedidoPadrao::Versao : TPedidoPadrao::Ajuda;
    if (pChavesComBarra && PedidoComBarra(argumento) != TPedidoPadrao::Nenhum) return PedidoComBarra(argumento);
  }
  return TPedidoPadrao::Nenhum;
}

std::optional<int> AtendePedidoPadrao(const std::vector<std::string>& pArgumentos,
                                      const TProgramaLinhaComando& pPrograma, std::ostream& pSaida) {
  switch (PedidoPadrao(pArgumentos, pPrograma.ChavesComBarra)) {
    case TPedidoPadrao::Nenhum:
      return std::nullopt;
    case TPedidoPadrao::Ajuda:
      // A program without a help text shows its usage text instead.
      pSaida << (pPrograma.Ajuda.empty() ? pPrograma.Uso : pPrograma.Ajuda);
      break;
    case TPedidoPadrao::Versao:
      pSaida << pPrograma.Nome << ' ' << VersaoProjeto();
      if (!pPrograma.VersaoPropria.empty()) pSaida << " (" << pPrograma.VersaoPropria << ')';
      pSaida << '\n';
      break;
  }
  pSaida.flush();
  return 0;
}

int RecusaLinhaComando(const TProgramaLinhaComando& pPrograma, const std::string& pMotivo, std::ostream& pErros) {
  pErros << pPrograma.Nome << ": " << pMotivo << '\n' << pPrograma.Uso;
  pErros.flush();
  return kSaidaUsoIncorreto;
}

const char* VersaoProjeto() { return ORIEL_VERSAO_PROJETO; }
