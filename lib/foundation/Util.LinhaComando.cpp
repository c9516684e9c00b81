#include "foundation/Util.LinhaComando.h"

#include <algorithm>
#include <ostream>

bool EhPedidoPadrao(const std::string& pArgumento) {
  return pArgumento == "--help" || pArgumento == "-h" || pArgumento == "--version";
}

TPedidoPadrao PedidoPadrao(const std::vector<std::string>& pArgumentos) {
  const auto pedido = std::find_if(pArgumentos.begin(), pArgumentos.end(), EhPedidoPadrao);
  if (pedido == pArgumentos.end()) return TPedidoPadrao::Nenhum;
  return *pedido == "--version" ? TPedidoPadrao::Versao : TPedidoPadrao::Ajuda;
}

std::optional<int> AtendePedidoPadrao(const std::vector<std::string>& pArgumentos,
                                      const TProgramaLinhaComando& pPrograma, std::ostream& pSaida) {
  switch (PedidoPadrao(pArgumentos)) {
    case TPedidoPadrao::Nenhum:
      return std::nullopt;
    case TPedidoPadrao::Ajuda:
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
