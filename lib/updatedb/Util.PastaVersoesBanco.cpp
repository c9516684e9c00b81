/*
 * Each call opens a connection of its own and looks the folder up afresh, keeping nothing between
 * calls.
 */
#include "updatedb/Util.PastaVersoesBanco.h"

#include "data/Util.CaminhoVersoes.h"
#include "data/Util.Conexao.h"

TPastaVersoesDoBanco PastaVersoesDoBanco(TConexao& pConexao) {
  return [&pConexao]() -> std::string {
    const auto banco = pConexao.CreateConnection();
    return banco ? CaminhoVersoesDoBanco(*banco) : "";
  };
}
