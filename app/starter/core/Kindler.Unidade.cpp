/*
 * Installs and removes Kindler's systemd service by writing or deleting its unit file. Texto
 * composes the unit from the executable's path and the database's unit name, throwing
 * invalid_argument when either cannot be written into it. Installing writes that text and then has
 * systemctl reload and enable the unit; removing disables it, deletes the file and reloads. Both
 * take the folder from the command line and skip systemctl when one was named. Their result is 0
 * on success, 1 on a failed operation and, for install, 2 on invalid input.
 */
#include "Kindler.Unidade.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "Kindler.LinhaComando.h"
#include "UVeltraNFCeStarter.h"
#include "platform/Platform.Commands.h"

namespace {

// The name goes unquoted into the After= and Requires= lines, so this list of characters keeps out
// spaces, which would make it several units, and line breaks, which would add directives.
bool NomeUnidadeValido(const std::string& pNome) {
  if (pNome.empty() || pNome.size() > 255) return false;
  for (const char c : pNome) {
    const bool permitido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == ':' || c == '_' || c == '.' || c == '@' || c == '-' || c == '\\';
    if (!permitido) return false;
  }
  return true;
}

// A unit name without a type is a service.
std::string NomeUnidadeBanco(const std::string& pServicoBanco) {
  const std::string nome = pServicoBanco.empty() ? TUnidadeKindler::kServicoBancoPadrao : pServicoBanco;
  if (!NomeUnidadeValido(nome)) throw std::invalid_argument("nome de serviço inválido: " + nome);
  // For example, "mariadb" becomes "mariadb.service", while "mariadb.service" stays as it is.
  return nome.find('.') == std::string::npos ? nome + ".service" : nome;
}

// The path as one quoted word of a unit file: systemd reads backslash escapes and "%" specifiers.
std::string ComandoUnidade(const std::filesystem::path& pExecutavel) {
  std::string texto = "\"";
  for (const char c : pExecutavel.string()) {
    // The cast keeps the bytes of accented UTF-8 letters, negative where char is signed, from
    // being taken for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw std::invalid_argument("caminho do executável inválido: " + pExecutavel.string());
    // The added character goes before the original: /opt/a"b is written as "/opt/a\"b", and
    // /opt/50% as "/opt/50%%".
    if (c == '\\' || c == '"') texto += '\\';
    if (c == '%') texto += '%';
    texto += c;
  }
  return texto + "\"";
}

std::filesystem::path PastaUnidades(const TLinhaComandoKindler& pLinha) {
  return pLinha.PastaUnidades.empty() ? TUnidadeKindler::kPastaSistema : pLinha.PastaUnidades;
}

// systemctl is called only for systemd's own folder: a unit written elsewhere is a packager's or a
// test's, and systemd does not read it from there.
bool NaPastaDoSistema(const TLinhaComandoKindler& pLinha) { return pLinha.PastaUnidades.empty(); }

bool Systemctl(const std::vector<std::string>& pArgumentos, std::ostream& pErros) {
  std::vector<std::string> comando{"systemctl"};
  comando.insert(comando.end(), pArgumentos.begin(), pArgumentos.end());
  // An empty result means the command could not be run at all. It does not compare equal to 0, so
  // it takes the error path and gets its own wording below.
  const std::optional<int> codigo = platform::RunAndWait(comando);
  if (codigo == 0) return true;
  pErros << "Kindler: systemctl " << pArgumentos.front()
         << (codigo ? " terminou com o código " + std::to_string(*codigo) : std::string(" não pôde ser executado"))
         << "; execute como root em uma máquina com systemd.\n";
  return false;
}

// An error number of 0 means the stream failed without leaving a cause in errno, so a general text
// is used. The advice to use root is added only for denied permission or a read-only file system.
void NaoGravou(const std::filesystem::path& pArquivo, int pErro, std::ostream& pErros) {
  pErros << "Kindler: não foi possível gravar " << pArquivo.string() << ": "
         << (pErro ? std::strerror(pErro) : "falha de escrita");
  if (pErro == EACCES || pErro == EPERM || pErro == EROFS) pErros << ". Instale o serviço como root (sudo)";
  pErros << ".\n";
}

}  // namespace

std::string TUnidadeKindler::Texto(const std::filesystem::path& pExecutavel, const std::string& pServicoBanco) {
  const std::string banco = NomeUnidadeBanco(pServicoBanco);
  // Requires= pulls the database in but sets no order; After= makes Kindler wait for it.
  // KillMode=process limits systemd's killing to the main process, so what Kindler started can
  // outlive it.
  return std::string("[Unit]\n") + "Description=" + TVeltraNFCeStarter::kNomeExibicao + "\n" + "After=" + banco +
         "\n" + "Requires=" + banco + "\n\n" + "[Service]\n" + "Type=oneshot\n" +
         "ExecStart=" + ComandoUnidade(pExecutavel) + "\n" + "KillMode=process\n\n" + "[Install]\n" +
         "WantedBy=multi-user.target\n";
}

int InstalaServicoKindler(const TLinhaComandoKindler& pLinha, const std::filesystem::path& pExecutavel,
                          std::ostream& pSaida, std::ostream& pErros) {
  std::string texto;
  try {
    // The text is composed before the file is opened, because opening truncates: a refused name or
    // path leaves an existing unit untouched.
    texto = TUnidadeKindler::Texto(pExecutavel, pLinha.ServicoBanco);
  } catch (const std::invalid_argument& e) {
    pErros << "Kindler: " << e.what() << "\n";
    return 2;
  }
  const std::filesystem::path arquivo = PastaUnidades(pLinha) / TUnidadeKindler::kArquivo;
  {
    // Cleared so that an error left by an earlier call is not reported as the cause of this one.
    errno = 0;
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (!saida) {
      NaoGravou(arquivo, errno, pErros);
      return 1;
    }
    saida << texto;
    // Closing flushes the buffer, so a write error such as a full disk may show only now; the
    // stream is therefore tested after it.
    saida.close();
    if (!saida) {
      NaoGravou(arquivo, errno, pErros);
      return 1;
    }
  }
  // The reload comes first so that systemd knows the new text before the unit is enabled; if it
  // fails, enable is not tried.
  if (NaPastaDoSistema(pLinha) &&
      (!Systemctl({"daemon-reload"}, pErros) || !Systemctl({"enable", TUnidadeKindler::kArquivo}, pErros)))
    return 1;
  if (!pLinha.Silencioso) pSaida << "Serviço " << TVeltraNFCeStarter::kNomeServico << " instalado: " << arquivo.string() << "\n";
  return 0;
}

int DesinstalaServicoKindler(const TLinhaComandoKindler& pLinha, std::ostream& pSaida, std::ostream& pErros) {
  const std::filesystem::path arquivo = PastaUnidades(pLinha) / TUnidadeKindler::kArquivo;
  std::error_code erro;
  if (!std::filesystem::exists(arquivo, erro)) {
    pErros << "Kindler: o serviço " << TVeltraNFCeStarter::kNomeServico << " não está instalado (" << arquivo.string()
           << " não existe).\n";
    return 1;
  }
  // Disabling happens while the unit file still exists, and a failure here ends the removal with
  // the file in place.
  if (NaPastaDoSistema(pLinha) && !Systemctl({"disable", TUnidadeKindler::kArquivo}, pErros)) return 1;
  if (!std::filesystem::remove(arquivo, erro)) {
    pErros << "Kindler: não foi possível remover " << arquivo.string() << ": " << erro.message()
           << ". Remova o serviço como root (sudo).\n";
    return 1;
  }
  // This reload makes systemd drop the definition it had read from the deleted file.
  if (NaPastaDoSistema(pLinha) && !Systemctl({"daemon-reload"}, pErros)) return 1;
  if (!pLinha.Silencioso) pSaida << "Serviço " << TVeltraNFCeStarter::kNomeServico << " removido: " << arquivo.string() << "\n";
  return 0;
}
