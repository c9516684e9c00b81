/*
 * Checks the functions of TFuncoes that work on objects through their registered properties:
 * comparing, copying, setting and reading by name, and listing names. The small classes here
 * describe their members once through TDescricaoJson, and the calls see them only through that
 * description. Ana builds the same filled object each time, so a test can change one copy and
 * compare it with another. A null result from ComparaObjetos means no difference, which the copy
 * tests use as their check for equality.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/Util.Exception.h"
#include "helpers/Util.Funcoes.h"

// Small registered classes of the test's own: any registered class can be compared and copied.
namespace {

class TContato : public TObjetoJson {
 public:
  const TClasseJson& ClasseJson() const override { return Classe(); }
  // The description is a static local, built on the first call and shared by the objects of the
  // class from then on. ClasseJson returns this same one, which lets code holding only the base
  // type reach it.
  static const TClasseJson& Classe() {
    static const TClasseJson classe =
        TDescricaoJson<TContato>("TContato").Campo("FEmail", "email", &TContato::FEmail).Monta();
    return classe;
  }
  std::string FEmail;
};

// Its constructor sets defaults and makes a child, as the data classes do.
class TPessoa : public TObjetoJson {
 public:
  // These defaults matter to the tests: a copy made from an object without a contact has to lose
  // the one created here, and the comparison with an empty person starts from age 18.
  TPessoa() : FIdade(18), FContato(std::make_unique<TContato>()) {}
  const TClasseJson& ClasseJson() const override { return Classe(); }
  static const TClasseJson& Classe() {
    using T = TPessoa;
    // Each entry ties a member to a public name, and that second name is the one seen in results
    // and lookups. DataHora marks a date kept as a number and DataTexto one kept as text, so a
    // plain string such as FCadastro is still treated as a date.
    static const TClasseJson classe = TDescricaoJson<T>("TPessoa")
                                          .Campo("FNome", "Nome", &T::FNome)
                                          .Campo("FIdade", "idade", &T::FIdade)
                                          .Campo("FAtivo", "ativo", &T::FAtivo)
                                          .Campo("FSaldo", "saldo", &T::FSaldo)
                                          .DataHora("FNascimento", "nascimento", &T::FNascimento)
                                          .DataTexto("FCadastro", "cadastro", &T::FCadastro)
                                          .Campo("FApelidos", "apelidos", &T::FApelidos)
                                          .Campo("FContato", "contato", &T::FContato)
                                          .Campo("FAmigos", "amigos", &T::FAmigos)
                                          .Monta();
    return classe;
  }
  std::string FNome;
  std::int32_t FIdade;
  bool FAtivo = false;
  double FSaldo = 0;
  // Zero is the start of the date scale and shows as 30/12/1899 in the comparison lines.
  TDateTime FNascimento = 0;
  std::string FCadastro;
  std::vector<std::string> FApelidos;
  std::unique_ptr<TContato> FContato;
  // Entries may be null; comparison and copy both have to cope with that.
  std::vector<std::unique_ptr<TContato>> FAmigos;
};

// Registers no property at all, for the case where a list of names has nothing to hold.
class TVazia : public TObjetoJson {
 public:
  const TClasseJson& ClasseJson() const override { return Classe(); }
  static const TClasseJson& Classe() {
    static const TClasseJson classe = TDescricaoJson<TVazia>("TVazia").Monta();
    return classe;
  }
};

std::unique_ptr<TContato> Contato(const std::string& email) {
  auto contato = std::make_unique<TContato>();
  contato->FEmail = email;
  return contato;
}

// Returns a new, independent object with the same content on each call. The values differ from the
// constructor's defaults, so a property that was skipped in a copy shows up. The second friend is
// null on purpose.
std::unique_ptr<TPessoa> Ana() {
  auto pessoa = std::make_unique<TPessoa>();
  pessoa->FNome = "Ana";
  pessoa->FIdade = 31;
  pessoa->FAtivo = true;
  pessoa->FSaldo = 2.5;
  pessoa->FNascimento = EncodeDateTime({1994, 3, 2, 0, 0, 0, 0});
  pessoa->FCadastro = "2025-07-28 14:03:09";
  pessoa->FApelidos = {"Aninha", "Nana"};
  pessoa->FContato->FEmail = "ana@x.br";
  pessoa->FAmigos.push_back(Contato("bia@x.br"));
  pessoa->FAmigos.push_back(nullptr);
  return pessoa;
}

std::vector<std::string> Textos(const TStringList* lista) {
  std::vector<std::string> textos;
  // A null list gives an empty vector, so a test that must tell null from empty has to check the
  // pointer itself.
  if (lista)
    for (std::size_t i = 0; i < lista->Count(); ++i) textos.push_back(lista->Strings(i));
  return textos;
}

TFuncoes& F() { return TFuncoes::get(); }

// ---- Comparison ----

TEST(ComparaObjetos, CasesWithoutADifferenceGiveNil) {
  const auto ana = Ana();
  const auto outraAna = Ana();
  const TContato contato;
  // Both result forms must agree on when there is nothing to report. A null side or two different
  // classes also give null, so null alone does not prove that two objects are equal.
  for (TModeloLista modelo : {TModeloLista::mlLog, TModeloLista::mlTratar}) {
    EXPECT_EQ(F().ComparaObjetos(ana.get(), ana.get(), modelo), nullptr);
    EXPECT_EQ(F().ComparaObjetos(ana.get(), nullptr, modelo), nullptr);
    EXPECT_EQ(F().ComparaObjetos(nullptr, ana.get(), modelo), nullptr);
    EXPECT_EQ(F().ComparaObjetos(ana.get(), &contato, modelo), nullptr);
    EXPECT_EQ(F().ComparaObjetos(ana.get(), outraAna.get(), modelo), nullptr);  // equal: null, not empty
  }
}

struct CasoDiferenca {
  const char* nome;
  // Applied to the second of two equal objects, so the expected line describes exactly this
  // change.
  std::function<void(TPessoa&)> muda;
  const char* linha;  // mlLog
};

// GoogleTest finds this function through the argument's type and prints the case by name instead
// of dumping its bytes.
void PrintTo(const CasoDiferenca& caso, std::ostream* saida) { *saida << caso.nome; }

class Differences : public ::testing::TestWithParam<CasoDiferenca> {};

TEST_P(Differences, OneLinePerDifferenceFromToInThatOrder) {
  const auto antes = Ana();
  auto depois = Ana();
  GetParam().muda(*depois);
  // Comparing with a vector of one line also proves that the untouched properties add nothing.
  EXPECT_EQ(Textos(F().ComparaObjetos(antes.get(), depois.get(), TModeloLista::mlLog).get()),
            std::vector<std::string>{GetParam().linha});
}

// Values appear as a user would read them: comma as the decimal mark, day before month, and the
// time only where there is one. Lists of different length are reported by their counts and not
// item by item. ItemCount removes the null friend and still gets 2 to 1, so null entries count. A
// missing child is shown by its class name on one side and nothing on the other.
INSTANTIATE_TEST_SUITE_P(
    ComparaObjetos, Differences,
    ::testing::Values(
        CasoDiferenca{"Text", [](TPessoa& p) { p.FNome = "Bia"; }, "Nome: De Ana para Bia"},
        CasoDiferenca{"Integer", [](TPessoa& p) { p.FIdade = 32; }, "idade: De 31 para 32"},
        CasoDiferenca{"Boolean", [](TPessoa& p) { p.FAtivo = false; }, "ativo: De True para False"},
        CasoDiferenca{"Float", [](TPessoa& p) { p.FSaldo = 3.75; }, "saldo: De 2,5 para 3,75"},
        CasoDiferenca{"DateTime", [](TPessoa& p) { p.FNascimento += 1; }, "nascimento: De 02/03/1994 para 03/03/1994"},
        CasoDiferenca{"DateAsText", [](TPessoa& p) { p.FCadastro = "2025-07-28 14:03:10"; },
                      "cadastro: De 28/07/2025 14:03:09 para 28/07/2025 14:03:10"},
        CasoDiferenca{"TextList", [](TPessoa& p) { p.FApelidos.pop_back(); }, "apelidos: De Aninha,Nana para Aninha"},
        // A child's own line, without the owner's property name.
        CasoDiferenca{"Child", [](TPessoa& p) { p.FContato->FEmail = "a@y.br"; }, "email: De ana@x.br para a@y.br"},
        CasoDiferenca{"MissingChild", [](TPessoa& p) { p.FContato.reset(); }, "contato: De TContato para "},
        CasoDiferenca{"ListItem", [](TPessoa& p) { p.FAmigos[0]->FEmail = "c@x.br"; },
                      "email: De bia@x.br para c@x.br"},
        CasoDiferenca{"ItemCount", [](TPessoa& p) { p.FAmigos.pop_back(); }, "amigos: De 2 para 1"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(ComparaObjetos, PropertiesInAlphabeticalOrder) {
  TPessoa vazia;
  const auto ana = Ana();
  // Clearing the friends and the contact's address makes them equal to the empty person's, so
  // these two add no line and only the simple properties remain.
  ana->FAmigos.clear();
  ana->FContato->FEmail = "";
  // The order ignores case: Nome stands between nascimento and saldo, where a plain byte
  // comparison would put it first. The empty text date is shown as date zero.
  EXPECT_EQ(Textos(F().ComparaObjetos(&vazia, ana.get(), TModeloLista::mlLog).get()),
            (std::vector<std::string>{"apelidos: De  para Aninha,Nana", "ativo: De False para True",
                                      "cadastro: De 30/12/1899 para 28/07/2025 14:03:09", "idade: De 18 para 31",
                                      "nascimento: De 30/12/1899 para 02/03/1994", "Nome: De  para Ana",
                                      "saldo: De 0 para 2,5"}));
}

TEST(ComparaObjetos, LongValuesCutAt200CharactersOnBothSides) {
  TPessoa a, b;
  // 250 characters, of which the first 200 are expected: the 150 a and 50 of the 100 b.
  a.FNome = std::string(150, 'a') + std::string(100, 'b');
  // The cut counts characters, not bytes. The ç is the 200th character and takes two bytes in
  // UTF-8, so a cut at 200 bytes would split it.
  b.FNome = std::string(199, 'c') + "ção";
  EXPECT_EQ(Textos(F().ComparaObjetos(&a, &b, TModeloLista::mlLog).get()),
            std::vector<std::string>{"Nome: De " + std::string(150, 'a') + std::string(50, 'b') + " para " +
                                     std::string(199, 'c') + "ç"});
}

TEST(ComparaObjetos, TratarGivesOneEntryPerPropertyWithTheValues) {
  const auto antes = Ana();
  auto depois = Ana();
  depois->FNome = "Bia";
  depois->FContato->FEmail = "b@y.br";
  depois->FAmigos[0]->FEmail = "c@y.br";
  // This form gives a tree instead of lines. Each entry is a property name, and its Objects holds
  // either one old=new pair or, for a child, another list of the same kind.
  const auto resultado = F().ComparaObjetos(antes.get(), depois.get(), TModeloLista::mlTratar);
  ASSERT_EQ(Textos(resultado.get()), (std::vector<std::string>{"amigos", "contato", "Nome"}));
  // Index 2 follows from the order just asserted: amigos, contato, Nome. The old value is the name
  // part of the pair and the new one its value part.
  const TStringList* nome = resultado->Objects(2);
  ASSERT_NE(nome, nullptr);
  EXPECT_EQ(nome->Names(0), "Ana");
  EXPECT_EQ(nome->ValueFromIndex(0), "Bia");
  const TStringList* contato = resultado->Objects(1);
  ASSERT_NE(contato, nullptr);
  ASSERT_EQ(Textos(contato), std::vector<std::string>{"email"});
  EXPECT_EQ(Textos(contato->Objects(0)), std::vector<std::string>{"ana@x.br=b@y.br"});
  // A list of objects has one more level, with an entry per changed item named by its index. The
  // path is amigos, amigos[0], email, then the pair; the null second item adds no entry.
  const TStringList* amigos = resultado->Objects(0);
  ASSERT_EQ(Textos(amigos), std::vector<std::string>{"amigos[0]"});
  EXPECT_EQ(Textos(amigos->Objects(0)->Objects(0)), std::vector<std::string>{"bia@x.br=c@y.br"});
}

// ---- Copies ----

TEST(CopiaObjeto, DeepCopyEqualAndIndependent) {
  const auto ana = Ana();
  const std::unique_ptr<TObjetoJson> copia = F().CopiaObjeto(ana.get());
  ASSERT_NE(copia, nullptr);
  EXPECT_EQ(F().ComparaObjetos(ana.get(), copia.get(), TModeloLista::mlLog), nullptr);
  // The cast needs the copy to have the source's real class, not just the common base. Different
  // child pointers then show that the children were copied and not shared.
  auto& pessoa = static_cast<TPessoa&>(*copia);
  EXPECT_NE(pessoa.FContato.get(), ana->FContato.get());
  ASSERT_EQ(pessoa.FAmigos.size(), 2u);
  EXPECT_NE(pessoa.FAmigos[0].get(), ana->FAmigos[0].get());
  EXPECT_EQ(pessoa.FAmigos[1], nullptr);  // a null item stays null
  // Changing the copy and reading the original proves that the two do not share the item.
  pessoa.FAmigos[0]->FEmail = "outro";
  EXPECT_EQ(ana->FAmigos[0]->FEmail, "bia@x.br");
}

TEST(CopiaObjeto, MissingChildStaysMissingAndNilGivesNil) {
  TPessoa semContato;
  // The constructor creates a contact, so the copy has to remove its own; merely skipping a null
  // child would leave the default one there.
  semContato.FContato.reset();
  const auto copia = F().CopiaObjeto(&semContato);
  EXPECT_EQ(static_cast<TPessoa&>(*copia).FContato, nullptr);
  EXPECT_EQ(F().CopiaObjeto(nullptr), nullptr);
}

TEST(CopiaObjeto, IntoAnExistingObjectReplacesChildrenAndLists) {
  const auto ana = Ana();
  TPessoa destino;
  // A friend that must be gone afterwards: the list is replaced, not extended, or the comparison
  // would report a different count.
  destino.FAmigos.push_back(Contato("velho@x.br"));
  // Kept for its address only. The copy may have destroyed this child, so the pointer must not be
  // followed later.
  const TContato* filhoAntigo = destino.FContato.get();
  F().CopiaObjeto(ana.get(), &destino);
  EXPECT_EQ(F().ComparaObjetos(ana.get(), &destino, TModeloLista::mlLog), nullptr);
  EXPECT_NE(destino.FContato.get(), filhoAntigo);
  EXPECT_NE(destino.FContato.get(), ana->FContato.get());
}

TEST(CopiaObjeto, IntoAnObjectNothingHappensWithNilOrAnotherClass) {
  const auto ana = Ana();
  TContato contato;
  contato.FEmail = "fica";
  // The classes differ, so the target has to stay as it was, with no partial copy.
  F().CopiaObjeto(ana.get(), &contato);
  F().CopiaObjeto(nullptr, &contato);
  EXPECT_EQ(contato.FEmail, "fica");
  F().CopiaObjeto(ana.get(), nullptr);  // no crash
}

// ---- Set and read by name ----

struct CasoPreenche {
  // Looked up without regard to case: the cases use nome and IDADE for properties registered as
  // Nome and idade.
  const char* propriedade;
  Variant valor;
  // Looks at the object after the call, since PreenchePropriedade reports nothing itself. For a
  // refused value it checks that Ana's original content is still there.
  std::function<bool(const TPessoa&)> confere;
};

TEST(PreenchePropriedade, ConvertsToTheTypeOrLeavesItAsItIs) {
  // A value that cannot be converted leaves the property alone instead of clearing it: the word
  // quarenta and 1e12, too large for 32 bits, both keep the age at 31. For the same reason talvez
  // keeps true and the number 3 keeps both nicknames. A date given to the text property is stored
  // in the form year, month, day and time.
  const CasoPreenche casos[] = {
      {"nome", std::string("Bia"), [](const TPessoa& p) { return p.FNome == "Bia"; }},
      {"IDADE", std::string("42"), [](const TPessoa& p) { return p.FIdade == 42; }},
      {"idade", 2.5, [](const TPessoa& p) { return p.FIdade == 2; }},  // halves to the even neighbour
      {"idade", std::string("quarenta"), [](const TPessoa& p) { return p.FIdade == 31; }},
      {"idade", 1e12, [](const TPessoa& p) { return p.FIdade == 31; }},
      {"saldo", std::string("7,25"), [](const TPessoa& p) { return p.FSaldo == 7.25; }},
      {"ativo", std::string("false"), [](const TPessoa& p) { return !p.FAtivo; }},
      {"ativo", std::string("talvez"), [](const TPessoa& p) { return p.FAtivo; }},
      {"cadastro", TVarDataHora{EncodeDateTime({2024, 1, 2, 3, 4, 5, 0})},
       [](const TPessoa& p) { return p.FCadastro == "2024-01-02 03:04:05"; }},
      {"nascimento", std::string("05/06/2001"),
       [](const TPessoa& p) { return p.FNascimento == EncodeDate(2001, 6, 5); }},
      {"apelidos", std::vector<std::string>{"X"}, [](const TPessoa& p) { return p.FApelidos.size() == 1; }},
      {"apelidos", 3, [](const TPessoa& p) { return p.FApelidos.size() == 2; }},
      {"contato", std::string("x"), [](const TPessoa& p) { return p.FContato->FEmail == "ana@x.br"; }},
      {"desconhecida", std::string("x"), [](const TPessoa& p) { return p.FNome == "Ana"; }},
  };
  for (const CasoPreenche& caso : casos) {
    // Built anew for each case, so a value set by one cannot satisfy the check of the next.
    auto ana = Ana();
    F().PreenchePropriedade(ana.get(), caso.propriedade, caso.valor);
    EXPECT_TRUE(caso.confere(*ana)) << caso.propriedade << " <- " << VarToStr(caso.valor);
  }
  F().PreenchePropriedade(nullptr, "nome", std::string("x"));  // nothing happens
}

TEST(ValorPropriedade, EachTypeWithItsValue) {
  const auto ana = Ana();
  EXPECT_EQ(F().ValorPropriedade(ana.get(), "nome"), Variant(std::string("Ana")));
  EXPECT_EQ(F().ValorPropriedade(ana.get(), "idade"), Variant(std::int32_t{31}));
  EXPECT_EQ(F().ValorPropriedade(ana.get(), "ativo"), Variant(true));
  EXPECT_EQ(F().ValorPropriedade(ana.get(), "saldo"), Variant(2.5));
  // Both date properties come back as TVarDataHora, although cadastro is stored as text; the
  // reader converts it.
  EXPECT_EQ(F().ValorPropriedade(ana.get(), "nascimento"), Variant(TVarDataHora{EncodeDate(1994, 3, 2)}));
  EXPECT_EQ(F().ValorPropriedade(ana.get(), "cadastro"),
            Variant(TVarDataHora{EncodeDateTime({2025, 7, 28, 14, 3, 9, 0})}));
  // An unknown name, a property holding an object and a null object give an empty Variant rather
  // than an error.
  EXPECT_TRUE(VarIsEmpty(F().ValorPropriedade(ana.get(), "desconhecida")));
  EXPECT_TRUE(VarIsEmpty(F().ValorPropriedade(ana.get(), "contato")));
  EXPECT_TRUE(VarIsEmpty(F().ValorPropriedade(nullptr, "nome")));
  ana->FCadastro = "ontem";
  // Text that is no date raises an error here, unlike an unknown name, so callers reading a text
  // date must be ready for the exception.
  EXPECT_THROW(F().ValorPropriedade(ana.get(), "cadastro"), EConvertError);
}

// ---- Name lists ----

TEST(ListaPropriedades, SimpleAndClassesInAlphabeticalOrder) {
  const TPessoa pessoa;
  // The list of texts counts as a simple property. The contact and the friends hold objects, so
  // they are left out here and appear under Classes in the divided result.
  EXPECT_EQ(Textos(F().RetornaListaPropriedades(&pessoa).get()),
            (std::vector<std::string>{"apelidos", "ativo", "cadastro", "idade", "nascimento", "Nome", "saldo"}));
  const TPropriedades divididas = F().RetornaListaPropriedadesDivididas(&pessoa);
  EXPECT_EQ(Textos(divididas.Simples.get()), Textos(F().RetornaListaPropriedades(&pessoa).get()));
  EXPECT_EQ(Textos(divididas.Classes.get()), (std::vector<std::string>{"amigos", "contato"}));
}

TEST(ListaPropriedades, NilOrWithoutPropertiesGivesNil) {
  const TVazia vazia;
  EXPECT_EQ(F().RetornaListaPropriedades(nullptr), nullptr);
  // A class without properties gives null and not an empty list, so callers must test the pointer
  // before reading the count. The divided form does the same for each of its two lists.
  EXPECT_EQ(F().RetornaListaPropriedades(&vazia), nullptr);
  const TPropriedades divididas = F().RetornaListaPropriedadesDivididas(&vazia);
  EXPECT_EQ(divididas.Simples, nullptr);
  EXPECT_EQ(divididas.Classes, nullptr);
}

}  // namespace
