/*
 * Passes body pieces on to memory or a file, where a short write counts as a refusal.
 */
#include "net/Net.Destino.h"

bool TCorpoEmMemoria::Recebe(std::string_view pPedaco) {
  vTexto.append(pPedaco);
  return true;
}

bool TCorpoEmArquivo::Recebe(std::string_view pPedaco) {
  return std::fwrite(pPedaco.data(), 1, pPedaco.size(), vArquivo) == pPedaco.size();
}
