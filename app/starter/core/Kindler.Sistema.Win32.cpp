#include "Kindler.Sistema.h"

// The PostgreSQL installer for Windows names its service after the major version.
const char* ServicoBancoPadrao() { return "postgresql-9.4"; }

const char* UsoDoKindler() {
  return "Uso: Kindler                      inicia o emissor (como o gerenciador de serviços faz no boot)\n"
         "     Kindler -install [-silent] [-database=SERVICO] [-user=CONTA]\n"
         "     Kindler -uninstall [-silent]\n"
         "     Kindler --help | --version\n";
}

// The service manager needs the password of an ordinary account, which a command line must not
// carry: only accounts without one (the system's own) can be named.
std::string ChavesDoServico() {
  return std::string(
             "  -install            registra o serviço VeltraNFCeStarter, automático, no gerenciador de\n"
             "                      serviços (como administrador).\n"
             "  -uninstall          remove o serviço.\n"
             "  -silent             nada é mostrado quando dá certo.\n"
             "  -database=SERVICO   o serviço do banco de dados que vem antes (padrão ") +
         ServicoBancoPadrao() +
         ").\n"
         "  -user=CONTA         a conta sem senha que roda o serviço, como NT AUTHORITY\\LocalService\n"
         "                      (padrão: a do sistema, LocalSystem).\n";
}

// The service's default account, the system's own, has the administrator's rights: the way out is
// an account without them that needs no password.
std::string RecusaComoAdministrador(const std::string& pMotivo) {
  return "o emissor não foi iniciado como administrador porque " + pMotivo +
         ". Instale o serviço com -user=<conta sem senha, como NT AUTHORITY\\LocalService> ou deixe a pasta e o "
         "emissor só com os administradores.";
}
