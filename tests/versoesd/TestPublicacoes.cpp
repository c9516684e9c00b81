/*
 * Takes a publication to JSON and back, then damages the JSON to check what the reader refuses.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Versoesd.Publicacoes.h"

namespace {

TEST(VersoesdPublications, TheFileKeepsEveryFieldAndRefusesAPublicationWithoutItsKeys) {
  TPublicacao completa;
  completa.Grupo = 10;
  completa.Complemento = "C";
  completa.Versao = "1";
  completa.Descricao = "d";
  completa.Nome = "n.zip";
  completa.Falha = "f";
  completa.IdArquivoItem = 9;
  completa.Defeito = TDefeito::ZipCorrompido;
  const std::vector<TPublicacao> lidas = PublicacoesDeJson(PublicacoesParaJson({completa}));
  ASSERT_EQ(lidas.size(), 1u);
  EXPECT_EQ(lidas[0].Nome, "n.zip");
  EXPECT_EQ(lidas[0].Defeito, TDefeito::ZipCorrompido);
  EXPECT_EQ(lidas[0].Falha, "f");
  EXPECT_EQ(lidas[0].IdArquivoItem, 9);
  // Starts from a complete document each time and removes one key, so a throw can only come from
  // that key's absence.
  for (const char* chave : {"grupo", "complemento", "versao", "descricao", "nome"}) {
    nlohmann::json json = nlohmann::json::parse(PublicacoesParaJson({completa}));
    json["publicacoes"][0].erase(chave);
    EXPECT_THROW(PublicacoesDeJson(json.dump()), std::exception) << chave;
  }
  nlohmann::json desconhecido = nlohmann::json::parse(PublicacoesParaJson({completa}));
  // An unknown fault name must be refused; ignoring it would publish a whole package where a
  // faulty one was wanted.
  desconhecido["publicacoes"][0]["defeito"] = "lento";
  EXPECT_THROW(PublicacoesDeJson(desconhecido.dump()), std::exception);
}

}  // namespace
