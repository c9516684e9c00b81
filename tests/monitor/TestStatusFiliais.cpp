/*
 * Checks the functions that turn a branch's data into a grid row and its cells.
 * MontaLinhaStatusFilial builds the row, translating codes to texts and cutting long fields;
 * CorTextoCelula and TextoCelula then read one cell of it, chosen by field name. The certificate's
 * colour also needs a reference date, which the caller passes in, so the tests do not depend on
 * the day they run.
 */
#include <gtest/gtest.h>

#include <string>

#include "Model.StatusFiliais.h"

namespace {

// A single code serves as both emission status and environment; cor is the colour expected in the
// status column.
struct CasoCodigo {
  int codigo;
  const char* status;
  const char* ambiente;
  TCorTextoCelula cor;
};

void PrintTo(const CasoCodigo& caso, std::ostream* saida) { *saida << "code " << caso.codigo; }

class CodesTest : public ::testing::TestWithParam<CasoCodigo> {};

// The environment's colour is derived from the status column's: code 2 is yellow there and blue
// here, while the other codes have the same colour in both.
TEST_P(CodesTest, TextAndColourOfTheCode) {
  const CasoCodigo& caso = GetParam();
  const TLinhaStatusFilial linha = MontaLinhaStatusFilial({"1", "Loja", caso.codigo, caso.codigo, "31/12/2027", 0});

  EXPECT_EQ(linha.Status, caso.status);
  EXPECT_EQ(linha.CodStatus, caso.codigo);
  EXPECT_EQ(linha.TipoAmbiente, caso.ambiente);
  EXPECT_EQ(linha.CodTipoAmbiente, caso.codigo);
  EXPECT_EQ(CorTextoCelula(linha, "Status"), caso.cor);
  EXPECT_EQ(CorTextoCelula(linha, "TipoAmbiente"),
            caso.cor == TCorTextoCelula::Amarelo ? TCorTextoCelula::Azul : caso.cor)
      << "homologation has a colour of its own, not contingency's";
}

// Besides 1 and 2, the table tries a code above the range, zero and a negative one; all must fall
// back to "Não definido" without a colour.
INSTANTIATE_TEST_SUITE_P(Table, CodesTest,
                         ::testing::Values(CasoCodigo{1, "Emissão Normal", "Produção", TCorTextoCelula::Verde},
                                           CasoCodigo{2, "Contingência Off-Line", "Homologação",
                                                      TCorTextoCelula::Amarelo},
                                           CasoCodigo{3, "Não definido", "Não definido", TCorTextoCelula::Normal},
                                           CasoCodigo{0, "Não definido", "Não definido", TCorTextoCelula::Normal},
                                           CasoCodigo{-1, "Não definido", "Não definido", TCorTextoCelula::Normal}),
                         [](const auto& caso) {
                           // Test names cannot hold a minus sign, so -1 becomes "CodeMinus1" while
                           // 3 becomes "Code3".
                           const int codigo = caso.param.codigo;
                           return (codigo < 0 ? "CodeMinus" : "Code") + std::to_string(codigo < 0 ? -codigo : codigo);
                         });

// Status 2 and environment 1 differ on purpose: a column coloured by the other's code would show
// the wrong colour.
TEST(CellColourTest, EachColumnFollowsItsOwnCodeAndTheFieldNameIgnoresCase) {
  const TLinhaStatusFilial linha = MontaLinhaStatusFilial({"1", "Loja", 2, 1, "", 0});

  EXPECT_EQ(CorTextoCelula(linha, "status"), TCorTextoCelula::Amarelo);
  EXPECT_EQ(CorTextoCelula(linha, "TIPOAMBIENTE"), TCorTextoCelula::Verde);
  for (const auto& coluna : kColunasGridStatus) {
    if (coluna.Campo != "Status" && coluna.Campo != "TipoAmbiente") {
      EXPECT_EQ(CorTextoCelula(linha, coluna.Campo), TCorTextoCelula::Normal) << coluna.Campo;
    }
  }
}

// Counting from 18/12/2026, 17/01/2027 is 30 days away and yellow, while 18/01/2027 is 31 days
// away and normal. On its last day, 18/12/2026, the certificate is still yellow; one that ended
// the day before is red. Dates may come as dd/mm/yyyy or in ISO form, and a text that is no date
// gets no colour.
TEST(CellColourTest, TheCertificateIsYellowWithinThirtyDaysAndRedOnceExpired) {
  const TDateTime hoje = EncodeDate(2026, 12, 18);
  const struct {
    const char* vencimento;
    TCorTextoCelula cor;
  } casos[] = {{"18/01/2027", TCorTextoCelula::Normal},   {"17/01/2027", TCorTextoCelula::Amarelo},
               {"20/12/2026", TCorTextoCelula::Amarelo},  {"18/12/2026", TCorTextoCelula::Amarelo},
               {"17/12/2026", TCorTextoCelula::Vermelho}, {"2026-12-01T00:00:00.000-03:00", TCorTextoCelula::Vermelho},
               {"2027-06-30", TCorTextoCelula::Normal},   {"sem data", TCorTextoCelula::Normal}};
  for (const auto& caso : casos) {
    const TLinhaStatusFilial linha = MontaLinhaStatusFilial({"1", "Loja", 1, 1, caso.vencimento, 0});
    EXPECT_EQ(CorTextoCelula(linha, "VencimentoCertificado", hoje), caso.cor) << caso.vencimento;
    EXPECT_EQ(CorTextoCelula(linha, "VencimentoCertificado"), TCorTextoCelula::Normal) << "no date, no colour";
  }
}

// The limits count characters, not bytes: 510 two-byte letters become 500, which is 1000 bytes,
// and no letter is split. The tax number goes from 23 characters to 20, and the ISO date is also
// cut at 20, just after the dot that follows the seconds.
TEST(BranchStatusLineTest, LongTextsAreCutToTheFieldSizeInCharacters) {
  const std::string cnpj = "12345678901234567890123";
  std::string empresa;
  for (int i = 0; i < 510; ++i) empresa += "ç";
  const TLinhaStatusFilial linha = MontaLinhaStatusFilial({cnpj, empresa, 1, 1, "2027-12-31T23:59:59.000-03:00", 7});

  EXPECT_EQ(linha.CNPJ, cnpj.substr(0, 20));
  EXPECT_EQ(linha.Empresa.size(), 500u * 2) << "500 characters of two bytes each";
  EXPECT_EQ(linha.VencimentoCertificado, "2027-12-31T23:59:59.");
  EXPECT_EQ(linha.QtdeNotasContingencia, 7);
}

// A column's title may differ from its field, as "Filial" does for Empresa. Cells are looked up by
// the field name, in any letter case, and the number of notes comes back as text.
TEST(StatusGridTest, SixVisibleColumnsWithTitlesAndWidths) {
  ASSERT_EQ(kColunasGridStatus.size(), 6u);
  EXPECT_EQ(kColunasGridStatus[1].Campo, "Empresa");
  EXPECT_EQ(kColunasGridStatus[1].Titulo, "Filial");
  EXPECT_EQ(kColunasGridStatus[1].Largura, 244);

  const TLinhaStatusFilial linha = MontaLinhaStatusFilial({"1", "Loja", 2, 2, "31/12/2027", 12});
  EXPECT_EQ(TextoCelula(linha, "QtdeNotasContingencia"), "12");
  EXPECT_EQ(TextoCelula(linha, "status"), "Contingência Off-Line");
}

}  // namespace
