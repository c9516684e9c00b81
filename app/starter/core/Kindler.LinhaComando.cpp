/*
 * Turns the argument list into a TLinhaComandoKindler, or into a reason for refusal. LeChave
 * splits each argument into an upper-case name and a value, and Interpreta matches that pair
 * against the known switches. The first argument refused ends the reading, while an empty list
 * leaves the action at Executar.
 */
#include "Kindler.LinhaComando.h"

#include "platform/Platform.Ascii.h"

namespace {

// "-name=value" or "/NAME": the upper-case name and the value (empty without "=").
struct TChave {
  std::string Nome;
  std::string Valor;
  bool TemValor = false;
};

std::optional<TChave> LeChave(const std::string& pArgumento) {
  if (pArgumento.size() < 2 || (pArgumento[0] != '/' && pArgumento[0] != '-')) return std::nullopt;
  // A double dash is dropped whole: "--unitdir=/tmp/u" gives the name UNITDIR and the value
  // "/tmp/u". Only the first "=" splits, so a value may itself contain one.
  const std::string corpo = pArgumento.substr(pArgumento[1] == '-' ? 2 : 1);
  const auto igual = corpo.find('=');
  if (igual == std::string::npos) return TChave{platform::AsciiUpper(corpo), {}, false};
  return TChave{platform::AsciiUpper(corpo.substr(0, igual)), corpo.substr(igual + 1), true};
}

}  // namespace

std::optional<TLinhaComandoKindler> TLinhaComandoKindler::Interpreta(const std::vector<std::string>& pArgumentos,
                                                                     std::string& pErro) {
  TLinhaComandoKindler linha;
  bool acaoDada = false;
  for (const std::string& argumento : pArgumentos) {
    const auto chave = LeChave(argumento);
    const auto recusa = [&](const std::string& motivo) {
      pErro = motivo + ": " + argumento;
      return std::nullopt;
    };
    if (!chave) return recusa("argumento desconhecido");
    if (!chave->TemValor && (chave->Nome == "INSTALL" || chave->Nome == "UNINSTALL")) {
      const TAcao acao = chave->Nome == "INSTALL" ? TAcao::Instalar : TAcao::Desinstalar;
      // Repeating the same action is accepted; acaoDada tells an action already given from the
      // default Executar.
      if (acaoDada && linha.Acao != acao) return recusa("INSTALL e UNINSTALL juntos");
      linha.Acao = acao;
      acaoDada = true;
    } else if (!chave->TemValor && chave->Nome == "SILENT") {
      // TemValor separates "-silent" from "-silent=", which falls through to the refusal, as does
      // "-unitdir=" with nothing after it.
      linha.Silencioso = true;
    } else if (chave->TemValor && chave->Nome == "UNITDIR" && !chave->Valor.empty()) {
      linha.PastaUnidades = chave->Valor;
    } else if (chave->TemValor && chave->Nome == "DATABASE" && !chave->Valor.empty()) {
      linha.ServicoBanco = chave->Valor;
    } else if (chave->TemValor && chave->Nome == "USER" && !chave->Valor.empty()) {
      linha.Usuario = chave->Valor;
    } else {
      return recusa("argumento desconhecido");
    }
  }
  return linha;
}
