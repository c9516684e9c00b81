/*
 * Supplies the default database unit and the systemd wording of Kindler's help and refusal
 * messages.
 */
#include "Kindler.Sistema.h"

const char* ServicoBancoPadrao() { return "postgresql.service"; }

const char* UsoDoKindler() {
  return "Uso: Kindler                      inicia o emissor (como o systemd faz no boot)\n"
         "     Kindler -install [-silent] [-unitdir=PASTA] [-database=UNIDADE] [-user=USUARIO]\n"
         "     Kindler -uninstall [-silent] [-unitdir=PASTA]\n"
         "     Kindler --help | --version\n";
}

std::string ChavesDoServico() {
  // The std::string starts the chain because two character pointers cannot be added. The default
  // shown comes from ServicoBancoPadrao(), so a change there reaches the help too.
  return std::string(
             "  -install            grava a unidade VeltraNFCeStarter.service e a habilita no systemd.\n"
             "  -uninstall          desabilita e remove a unidade.\n"
             "  -silent             nada é mostrado quando dá certo.\n"
             "  -unitdir=PASTA      grava ou remove a unidade nessa pasta, sem chamar o systemctl.\n"
             "  -database=UNIDADE   a unidade do banco de dados que vem antes (padrão ") +
         ServicoBancoPadrao() +
         ").\n"
         "  -user=USUARIO       o usuário que roda o serviço (padrão: o dono da pasta do Kindler).\n";
}

std::string RecusaComoAdministrador(const std::string& pMotivo) {
  // The reason lands in the middle of a sentence, after "porque" and before a full stop, so it
  // should bring no closing punctuation of its own.
  return "o emissor não foi iniciado como root porque " + pMotivo +
         ". Instale o serviço com -user=<usuário do emissor> ou deixe a pasta e o emissor só com o root.";
}
