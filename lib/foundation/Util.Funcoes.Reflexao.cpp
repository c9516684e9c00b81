/*
 * Compares, copies, reads and writes objects through the field descriptions of their class,
 * without knowing the concrete type. The field's Tipo picks the member type to access, so the
 * switches below must agree with the descriptions. Copying and comparing recurse through child
 * objects and lists, whereas access by property name is limited to plain values. Two objects count
 * as the same class when they share the same description object, compared by address.
 */
#include "foundation/Util.Funcoes.Reflexao.h"

#include <algorithm>

#include "foundation/Util.DataTexto.h"
#include "foundation/Util.Moeda.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Ascii.h"

namespace {

// Applies to each of the two values in a log line, not to the whole line.
constexpr int kLimiteValorLog = 200;

// Separates fields that hold objects from those that hold values; writes by name are refused for
// the former, and the property lists are split along this line.
bool ClasseTipada(const TCampoJson& pCampo) {
  return pCampo.Tipo == TTipoCampo::Objeto || pCampo.Tipo == TTipoCampo::ListaObjetos;
}

// The properties of the class in alphabetical order of their names, letter case ignored.
std::vector<const TCampoJson*> Propriedades(const TClasseJson& pClasse) {
  std::vector<const TCampoJson*> campos;
  // The pointers refer into the class description, so they are valid as long as its field list
  // stays in place.
  for (const TCampoJson& campo : pClasse.Campos) campos.push_back(&campo);
  // Names that differ only in case keep their declaration order.
  std::stable_sort(campos.begin(), campos.end(), [](const TCampoJson* a, const TCampoJson* b) {
    return platform::AsciiUpper(a->Propriedade) < platform::AsciiUpper(b->Propriedade);
  });
  return campos;
}

// Dates are wrapped in TVarDataHora whether stored as a number or as text, so that they compare
// and print as dates. Object fields give an empty Variant.
Variant LeValor(const TObjetoJson& pObjeto, const TCampoJson& pCampo) {
  switch (pCampo.Tipo) {
    case TTipoCampo::Texto: {
      const std::string& texto = pCampo.Membro<std::string>(pObjeto);
      if (pCampo.DataTexto) return TVarDataHora{LeDataTexto(texto)};
      return texto;
    }
    case TTipoCampo::Inteiro:
      return pCampo.Membro<std::int32_t>(pObjeto);
    case TTipoCampo::Booleano:
      return pCampo.Membro<bool>(pObjeto);
    case TTipoCampo::Real:
    case TTipoCampo::Moeda:
      return pCampo.Membro<double>(pObjeto);
    case TTipoCampo::DataHora:
      return TVarDataHora{pCampo.Membro<double>(pObjeto)};
    case TTipoCampo::ListaTextos:
      return pCampo.Membro<std::vector<std::string>>(pObjeto);
    case TTipoCampo::Objeto:
    case TTipoCampo::ListaObjetos:
      break;
  }
  return {};
}

// The reverse of LeValor. Each conversion completes before the assignment, so one that throws
// leaves the old value in the field. Object fields are left untouched.
void EscreveValor(TObjetoJson& pObjeto, const TCampoJson& pCampo, const Variant& pValor) {
  switch (pCampo.Tipo) {
    case TTipoCampo::Texto:
      pCampo.Membro<std::string>(pObjeto) =
          pCampo.DataTexto ? FormataDataTexto(VarParaDataHora(pValor)) : VarParaTexto(pValor);
      break;
    case TTipoCampo::Inteiro:
      pCampo.Membro<std::int32_t>(pObjeto) = VarParaInteiro(pValor);
      break;
    case TTipoCampo::Booleano:
      pCampo.Membro<bool>(pObjeto) = VarParaBooleano(pValor);
      break;
    case TTipoCampo::Real:
      pCampo.Membro<double>(pObjeto) = VarParaReal(pValor);
      break;
    case TTipoCampo::Moeda:
      // Currency is rounded when written here; LeValor and CopiaCampo take the stored number as it
      // is.
      pCampo.Membro<double>(pObjeto) = ArredondaMoeda(VarParaReal(pValor));
      break;
    case TTipoCampo::DataHora:
      pCampo.Membro<double>(pObjeto) = VarParaDataHora(pValor);
      break;
    case TTipoCampo::ListaTextos:
      pCampo.Membro<std::vector<std::string>>(pObjeto) = VarParaListaTextos(pValor);
      break;
    case TTipoCampo::Objeto:
    case TTipoCampo::ListaObjetos:
      break;
  }
}

// Declared ahead because CopiaCampo and CopiaProfunda call each other.
std::unique_ptr<TObjetoJson> CopiaProfunda(const TObjetoJson* pOrigem);

// One property from the source into the target: a value as it stands, a child as a new deep
// copy (none staying none), a list item by item.
void CopiaCampo(const TObjetoJson& pOrigem, TObjetoJson& pDestino, const TCampoJson& pCampo) {
  switch (pCampo.Tipo) {
    case TTipoCampo::Texto:
      pCampo.Membro<std::string>(pDestino) = pCampo.Membro<std::string>(pOrigem);
      break;
    case TTipoCampo::Inteiro:
      pCampo.Membro<std::int32_t>(pDestino) = pCampo.Membro<std::int32_t>(pOrigem);
      break;
    case TTipoCampo::Booleano:
      pCampo.Membro<bool>(pDestino) = pCampo.Membro<bool>(pOrigem);
      break;
    case TTipoCampo::Real:
    case TTipoCampo::Moeda:
    case TTipoCampo::DataHora:
      pCampo.Membro<double>(pDestino) = pCampo.Membro<double>(pOrigem);
      break;
    case TTipoCampo::ListaTextos:
      pCampo.Membro<std::vector<std::string>>(pDestino) = pCampo.Membro<std::vector<std::string>>(pOrigem);
      break;
    case TTipoCampo::Objeto:
      // A single child is read as element 0, and the new copy is handed over to the target, which
      // owns it from then on.
      pCampo.Coloca(pDestino, CopiaProfunda(pCampo.Elemento(pOrigem, 0)));
      break;
    case TTipoCampo::ListaObjetos: {
      // Copied first, so that copying a list into itself copies what it held.
      std::vector<std::unique_ptr<TObjetoJson>> copias;
      for (std::size_t i = 0; i < pCampo.Quantidade(pOrigem); ++i)
        copias.push_back(CopiaProfunda(pCampo.Elemento(pOrigem, i)));
      // Clearing first keeps the target's old items from remaining in front of the copies.
      pCampo.Limpa(pDestino);
      for (auto& copia : copias) pCampo.Coloca(pDestino, std::move(copia));
      break;
    }
  }
}

// The fields come from the source's class and are applied to both objects, so both must be of that
// class; the callers ensure it.
void CopiaCampos(const TObjetoJson& pOrigem, TObjetoJson& pDestino) {
  for (const TCampoJson& campo : pOrigem.ClasseJson().Campos) CopiaCampo(pOrigem, pDestino, campo);
}

// A new instance whose fields all start empty (whatever its constructor makes), then filled.
std::unique_ptr<TObjetoJson> CopiaProfunda(const TObjetoJson* pOrigem) {
  // A missing object copies to a missing object, which also ends the recursion at absent children.
  if (!pOrigem) return nullptr;
  const TClasseJson& classe = pOrigem->ClasseJson();
  std::unique_ptr<TObjetoJson> copia = classe.Cria();
  for (const TCampoJson& campo : classe.Campos) campo.Limpa(*copia);
  CopiaCampos(*pOrigem, *copia);
  return copia;
}

// Used for log lines only; the structured form keeps the full values.
std::string Corta(const std::string& pTexto) { return Copy(pTexto, 1, kLimiteValorLog); }

std::unique_ptr<TStringList> ParDeValores(const std::string& pDe, const std::string& pPara) {
  auto par = std::make_unique<TStringList>();
  // The pair is a single line, such as "10=12" for a change from 10 to 12.
  par->Add(pDe + "=" + pPara);
  return par;
}

// Walks two objects side by side and collects their differences in one of two shapes. For mlLog
// the result is a flat list of sentences in which nested differences join their parent's;
// otherwise each property name carries an attached list, holding either the old and new value or
// the nested differences.
class TComparacao {
 public:
  explicit TComparacao(TModeloLista pModelo) : vModelo(pModelo) {}

  std::unique_ptr<TStringList> Compara(const TObjetoJson* pObj1, const TObjetoJson* pObj2) const {
    // Null means that there is nothing to report, which covers equal objects, a missing object and
    // objects of different classes. Two absent children also end here, as both pointers are null.
    if (pObj1 == pObj2 || !pObj1 || !pObj2 || &pObj1->ClasseJson() != &pObj2->ClasseJson()) return nullptr;
    auto resultado = std::make_unique<TStringList>();
    for (const TCampoJson* campo : Propriedades(pObj1->ClasseJson())) {
      if (campo->Tipo == TTipoCampo::Objeto)
        ComparaFilhos(*resultado, campo->Propriedade, campo->Elemento(*pObj1, 0), campo->Elemento(*pObj2, 0));
      else if (campo->Tipo == TTipoCampo::ListaObjetos)
        ComparaListas(*resultado, *campo, *pObj1, *pObj2);
      else
        ComparaValores(*resultado, campo->Propriedade, LeValor(*pObj1, *campo), LeValor(*pObj2, *campo));
    }
    // An empty list becomes null, so ComparaFilhos can test the pointer alone before adding an
    // entry.
    if (resultado->Count() == 0) return nullptr;
    return resultado;
  }

 private:
  void ComparaValores(TStringList& pResultado, const std::string& pNome, const Variant& pDe,
                      const Variant& pPara) const {
    // The values are compared before they are turned into text, so the text form is made only for
    // a real difference.
    if (pDe == pPara) return;
    AnotaDiferenca(pResultado, pNome, VarToStr(pDe), VarToStr(pPara));
  }

  void AnotaDiferenca(TStringList& pResultado, const std::string& pNome, const std::string& pDe,
                      const std::string& pPara) const {
    // In the log, a change from A to B in Nome reads "Nome: De A para B".
    if (vModelo == TModeloLista::mlLog)
      pResultado.Add(pNome + ": De " + Corta(pDe) + " para " + Corta(pPara));
    else
      pResultado.AddObject(pNome, ParDeValores(pDe, pPara));
  }

  // A child present on one side only is a difference of its own (the class name against
  // nothing); two present children are compared property by property.
  void ComparaFilhos(TStringList& pResultado, const std::string& pNome, const TObjetoJson* pFilho1,
                     const TObjetoJson* pFilho2) const {
    // True when exactly one of the two children is missing.
    if (!pFilho1 != !pFilho2) {
      AnotaDiferenca(pResultado, pNome, pFilho1 ? pFilho1->ClasseJson().Nome : "",
                     pFilho2 ? pFilho2->ClasseJson().Nome : "");
      return;
    }
    std::unique_ptr<TStringList> diferencas = Compara(pFilho1, pFilho2);
    if (!diferencas) return;
    // Nested sentences keep their own property names in the log, without the parent's name in
    // front.
    if (vModelo == TModeloLista::mlLog)
      pResultado.AddStrings(std::move(*diferencas));
    else
      pResultado.AddObject(pNome, std::move(diferencas));
  }

  // Item by item; a different number of items is reported as the property's own difference.
  void ComparaListas(TStringList& pResultado, const TCampoJson& pCampo, const TObjetoJson& pObj1,
                     const TObjetoJson& pObj2) const {
    const std::size_t quantidade1 = pCampo.Quantidade(pObj1), quantidade2 = pCampo.Quantidade(pObj2);
    // Stays empty for mlLog, where differences go straight to the result, so the final test then
    // adds nothing.
    TStringList itens;
    if (quantidade1 != quantidade2)
      AnotaDiferenca(vModelo == TModeloLista::mlLog ? pResultado : itens, pCampo.Propriedade,
                     std::to_string(quantidade1), std::to_string(quantidade2));
    // Only positions present in both lists are compared. With 2 and 3 items the counts are noted
    // as 2 and 3, then items [0] and [1] are compared, and the third shows only through the count.
    for (std::size_t i = 0; i < std::min(quantidade1, quantidade2); ++i)
      ComparaFilhos(vModelo == TModeloLista::mlLog ? pResultado : itens,
                    pCampo.Propriedade + "[" + std::to_string(i) + "]", pCampo.Elemento(pObj1, i),
                    pCampo.Elemento(pObj2, i));
    if (itens.Count() > 0) pResultado.AddObject(pCampo.Propriedade, std::make_unique<TStringList>(std::move(itens)));
  }

  TModeloLista vModelo;
};

}  // namespace

std::unique_ptr<TStringList> TFuncoesReflexao::ComparaObjetos(const TObjetoJson* pObj1, const TObjetoJson* pObj2,
                                                              TModeloLista pModeloLista) const {
  return TComparacao(pModeloLista).Compara(pObj1, pObj2);
}

std::unique_ptr<TObjetoJson> TFuncoesReflexao::CopiaObjeto(const TObjetoJson* pObj) const {
  return CopiaProfunda(pObj);
}

void TFuncoesReflexao::CopiaObjeto(const TObjetoJson* pObj1, TObjetoJson* pObj2) const {
  // Unsuitable pairs are ignored silently. The class test matters because fields are accessed
  // through the source's description.
  if (!pObj1 || !pObj2 || pObj1 == pObj2 || &pObj1->ClasseJson() != &pObj2->ClasseJson()) return;
  CopiaCampos(*pObj1, *pObj2);
}

void TFuncoesReflexao::PreenchePropriedade(TObjetoJson* pObjeto, std::string_view pPropertyName,
                                           const Variant& pValue) const {
  if (!pObjeto) return;
  const TCampoJson* campo = pObjeto->ClasseJson().CampoDaPropriedade(pPropertyName);
  // An unknown name or an object property is ignored without an error.
  if (!campo || ClasseTipada(*campo)) return;
  try {
    EscreveValor(*pObjeto, *campo, pValue);
  } catch (const std::exception&) {
    // A value that does not convert leaves the property as it was, by design of this helper.
  }
}

Variant TFuncoesReflexao::ValorPropriedade(const TObjetoJson* pObjeto, std::string_view pPropertyName) const {
  if (!pObjeto) return {};
  const TCampoJson* campo = pObjeto->ClasseJson().CampoDaPropriedade(pPropertyName);
  // An empty Variant stands for a null object, an unknown name and an object property alike.
  if (!campo) return {};
  return LeValor(*pObjeto, *campo);
}

std::unique_ptr<TStringList> TFuncoesReflexao::RetornaListaPropriedades(const TObjetoJson* pObjeto) const {
  // The list is null, not empty, when the object is null or its class has no fields.
  return RetornaListaPropriedadesDivididas(pObjeto).Simples;
}

TPropriedades TFuncoesReflexao::RetornaListaPropriedadesDivididas(const TObjetoJson* pObjeto) const {
  if (!pObjeto || pObjeto->ClasseJson().Campos.empty()) return {};
  TPropriedades propriedades{std::make_unique<TStringList>(), std::make_unique<TStringList>()};
  for (const TCampoJson* campo : Propriedades(pObjeto->ClasseJson()))
    (ClasseTipada(*campo) ? propriedades.Classes : propriedades.Simples)->Add(campo->Propriedade);
  return propriedades;
}
