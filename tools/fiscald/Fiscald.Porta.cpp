#include "Fiscald.Porta.h"

#include <fstream>

TArquivoPorta::TArquivoPorta(std::filesystem::path arquivo, int porta, TLogFiscald& log)
    : vArquivo(std::move(arquivo)), vLog(log) {
  // Written beside and renamed, so a reader never sees a half-written number.
  const std::filesystem::path temporario = vArquivo.string() + ".tmp";
  {
    std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
    saida << porta << '\n';
  }
  std::error_code erro;
  std::filesystem::rename(temporario, vArquivo, erro);
  if (erro) vLog.Erro("Não foi possível gravar " + vArquivo.string() + ": " + erro.message());
}

TArquivoPorta::~TArquivoPorta() {
  std::error_code erro;
  std::filesystem::remove(vArquivo, erro);
  if (erro) vLog.Alerta("Não foi possível apagar " + vArquivo.string() + ": " + erro.message());
}
