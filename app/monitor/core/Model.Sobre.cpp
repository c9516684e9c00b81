/*
 * Builds the About box's text in a single expression, putting a phrase in place of the issuer's
 * version or the last update when that text is empty and inserting the other fields as they come.
 */
#include "Model.Sobre.h"

std::string TextoSobre(const TDadosSobre& pDados) {
  return "Oriel " + pDados.VersaoOriel + "\nMonitor do Veltra NFC-e\n\nVeltra NFC-e (fiscald.exe): " +
         (pDados.VersaoEmissor.empty() ? std::string("versão não informada (o emissor não respondeu)")
                                       : "versão " + pDados.VersaoEmissor) +
         "\nÚltima atualização: " +
         (pDados.UltimaAtualizacao.empty() ? std::string("nenhuma desde o início do Oriel")
                                           : pDados.UltimaAtualizacao) +
         "\n\nPasta: " + pDados.Pasta + "\nLog: " + pDados.Log + "\nHistórico de eventos: " + pDados.Historico;
}
