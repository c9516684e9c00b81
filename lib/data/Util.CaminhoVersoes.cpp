/*
 * Reads the versions path stored in the connected database, and gives an empty text when the
 * table, either column, a row or the valid mark is absent. The catalogue is asked first, so that
 * the final SELECT names only a table and columns that exist.
 */
#include "data/Util.CaminhoVersoes.h"

namespace {

std::int64_t Contagem(TSQLConnection& pConexao, const std::string& pSQL, const std::vector<TParametro>& pParametros) {
  const auto linhas = pConexao.Consulta(pSQL, pParametros);
  return linhas.empty() ? 0 : linhas.front().Campos().front().AsInteger();
}

}  // namespace

std::string CaminhoVersoesDoBanco(TSQLConnection& pConexao) {
  const std::string tabela = "VERSOESCAB";
  if (Contagem(pConexao, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$FLAGS = 1 AND RDB$RELATION_NAME = ?",
               {tabela}) <= 0)
    return "";
  // The count must be exactly 2, one per column; with a single one present the SELECT below would
  // fail.
  if (Contagem(pConexao,
               "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME IN (?, ?)",
               {tabela, std::string("CAMINHOVERSOES"), std::string("CAMINHOVALIDO")}) != 2)
    return "";
  const auto linhas = pConexao.Consulta("SELECT FIRST 1 CAMINHOVERSOES, CAMINHOVALIDO FROM VERSOESCAB");
  if (linhas.empty() || linhas.front().FieldByName("CAMINHOVALIDO").AsInteger() != 1) return "";
  std::string caminho = linhas.front().FieldByName("CAMINHOVERSOES").AsString();
  if (caminho.empty() || caminho.back() != '/') caminho += '/';
  return caminho;
}
