/*
 * Answers the command lines that end the program at once and lets the others through.
 * AtendeLinhaComandoOriel tries the standard requests, then looks for an option it does not know,
 * and returns nullopt when neither applies. ProgramaOriel gives both paths the same program
 * description.
 */
#include "Oriel.LinhaComando.h"

#include <algorithm>

#include "Oriel.Inicializacao.h"
#include "Oriel.ModoServico.h"
#include "foundation/Util.LinhaComando.h"

namespace {

constexpr const char* kUso =
    "Uso: Oriel [Update]\n"
    "     Oriel --atualizar\n"
    "     Oriel --help | --version\n";

const TProgramaLinhaComando& ProgramaOriel() {
  // Built on the first call and kept to the end of the program, so the returned reference stays
  // valid. kUso goes in twice, alone and inside the help text, so the two cannot drift apart.
  static const TProgramaLinhaComando programa{
      "Oriel", kUso,
      std::string("Oriel - monitor do emissor NFC-e local (fiscald.exe)\n\n") + kUso +
          "\n"
          "Fica na área de notificação e, a cada 20 segundos, pergunta ao emissor se está on-line e como\n"
          "cada filial está emitindo; inicia o fiscald.exe da sua pasta quando ele não responde e, uma\n"
          "vez por hora, instala as versões novas de si mesmo e do emissor. Sem tela, continua\n"
          "monitorando e diz onde está o seu log.\n"
          "\n"
          "  Update      usado pela própria atualização ao reiniciar o Oriel: não recusa uma segunda\n"
          "              cópia em execução.\n"
          "  --atualizar roda um ciclo de atualização sem janela e termina (o serviço de\n"
          "              atualização o usa); código 0 quando o ciclo rodou.\n"
          "  -h, --help  mostra este texto (também /? e /help).\n"
          "  --version   mostra a versão (também /version).\n"
          "\n"
          "Arquivos na pasta do executável: Oriel.ini, Implantacao.ini, log/LogOrielAAAAMMDD.txt.\n",
      kVersaoOriel, true};
  return programa;
}

// A lone "-" is a plain word, and so is anything that starts with "/"; "-x" is an option.
bool EhOpcao(const std::string& pArgumento) { return pArgumento.size() > 1 && pArgumento.front() == '-'; }

}  // namespace

std::optional<int> AtendeLinhaComandoOriel(const std::vector<std::string>& pArgumentos, std::ostream& pSaida,
                                           std::ostream& pErros) {
  // This must come first: the search below would refuse "--help" as unknown.
  if (const auto saida = AtendePedidoPadrao(pArgumentos, ProgramaOriel(), pSaida)) return saida;
  // Every position is searched, so {"Update", "--foo"} is refused too, and the message names the
  // first unknown option.
  const auto opcao = std::find_if(pArgumentos.begin(), pArgumentos.end(), [](const std::string& pArgumento) {
    return EhOpcao(pArgumento) && pArgumento != kArgumentoCicloUnico;
  });
  if (opcao != pArgumentos.end()) return RecusaLinhaComando(ProgramaOriel(), "opção desconhecida: " + *opcao, pErros);
  return std::nullopt;
}
