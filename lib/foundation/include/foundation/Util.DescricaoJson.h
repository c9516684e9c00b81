#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/Util.DateTime.h"

class TClasseJson;

// The description of the data classes, our stand-in for run-time type information: each class
// lists its fields once, in declaration order, with the property that exposes each one. The issuer
// API's JSON writer and reader and the property helpers of TFuncoes all work from it, so it stays
// below both.

// Base of every described data class: it knows the description of its own class.
class TObjetoJson {
 public:
  virtual ~TObjetoJson() = default;
  virtual const TClasseJson& ClasseJson() const = 0;

 protected:
  TObjetoJson() = default;
  TObjetoJson(const TObjetoJson&) = default;
  TObjetoJson& operator=(const TObjetoJson&) = default;
};

// Moeda: the fixed-point currency, a double kept rounded to four decimals (ArredondaMoeda).
enum class TTipoCampo { Texto, Inteiro, Booleano, Real, Moeda, DataHora, Objeto, ListaObjetos, ListaTextos };

// The JSON key of a field: without a leading "F" or "f", new first letter in lower case
// ("FCnpj" -> "cnpj", "FDT_Consulta" -> "dT_Consulta").
std::string ChaveJsonDoCampo(std::string_view nomeCampo);

// One registered field: its declared name, the property that exposes it, its kind, and typed
// access to it. Scalar kinds reach the member itself; object kinds go through the accessors
// below, which keep ownership with the data object.
class TCampoJson {
 public:
  using ClasseFilho = const TClasseJson& (*)();

  std::string Nome;         // "FCnpj"
  std::string Propriedade;  // "cnpj"
  TTipoCampo Tipo = TTipoCampo::Texto;
  ClasseFilho Filho = nullptr;  // class of an object or of the elements of an object list
  // A Texto field holding "YYYY-MM-DD HH:NN:SS" (or empty) behind a date-time property.
  bool DataTexto = false;

  // The JSON key, made once when the class is described (the writer and the reader ask for it constantly).
  const std::string& Chave() const { return vChave; }

  // Texto: std::string, Inteiro: std::int32_t, Booleano: bool, Real, Moeda and DataHora: double,
  // ListaTextos: std::vector<std::string>.
  template <class M>
  M& Membro(TObjetoJson& objeto) const {
    return *static_cast<M*>(vEndereco(objeto));
  }
  template <class M>
  const M& Membro(const TObjetoJson& objeto) const {
    return *static_cast<const M*>(vEndereco(const_cast<TObjetoJson&>(objeto)));
  }

  // Objeto: 0 or 1 element; ListaObjetos: the elements in order.
  std::size_t Quantidade(const TObjetoJson& objeto) const { return vQuantidade(objeto); }
  const TObjetoJson* Elemento(const TObjetoJson& objeto, std::size_t indice) const { return vElemento(objeto, indice); }
  // Objeto: replaces (and frees) the child, null leaves none. ListaObjetos: appends.
  void Coloca(TObjetoJson& objeto, std::unique_ptr<TObjetoJson> filho) const { vColoca(objeto, std::move(filho)); }
  // Clears the field: empty text, zero, false, no object, empty list.
  void Limpa(TObjetoJson& objeto) const { vLimpa(objeto); }

 private:
  template <class T>
  friend class TDescricaoJson;

  std::string vChave;
  std::function<void*(TObjetoJson&)> vEndereco;
  std::function<std::size_t(const TObjetoJson&)> vQuantidade;
  std::function<const TObjetoJson*(const TObjetoJson&, std::size_t)> vElemento;
  std::function<void(TObjetoJson&, std::unique_ptr<TObjetoJson>)> vColoca;
  std::function<void(TObjetoJson&)> vLimpa;
};

// The description of one data class: its name, how to make an instance with its own
// constructor, and its fields in declaration order (inherited fields first).
class TClasseJson {
 public:
  std::string Nome;
  std::function<std::unique_ptr<TObjetoJson>()> Cria;
  std::vector<TCampoJson> Campos;

  // The field that a JSON key names: "F" + key, letter case ignored; null when none.
  const TCampoJson* CampoDaChave(std::string_view chave) const;
  // The field behind a property name, letter case ignored; null when none.
  const TCampoJson* CampoDaPropriedade(std::string_view propriedade) const;
};

// Builds a description with typed member pointers; the kind follows the member's type, except
// currency and date-time, which are doubles named with Moeda and DataHora.
template <class T>
class TDescricaoJson {
 public:
  explicit TDescricaoJson(std::string nomeClasse) {
    vClasse.Nome = std::move(nomeClasse);
    vClasse.Cria = [] { return std::unique_ptr<TObjetoJson>(new T()); };
  }

  // The fields of a base class, in its order.
  TDescricaoJson& Herda(const TClasseJson& base) {
    vClasse.Campos.insert(vClasse.Campos.end(), base.Campos.begin(), base.Campos.end());
    return *this;
  }

  TDescricaoJson& Campo(std::string nome, std::string propriedade, std::string T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::Texto, membro);
  }
  TDescricaoJson& Campo(std::string nome, std::string propriedade, std::int32_t T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::Inteiro, membro);
  }
  TDescricaoJson& Campo(std::string nome, std::string propriedade, bool T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::Booleano, membro);
  }
  TDescricaoJson& Campo(std::string nome, std::string propriedade, double T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::Real, membro);
  }
  TDescricaoJson& Campo(std::string nome, std::string propriedade, std::vector<std::string> T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::ListaTextos, membro);
  }
  TDescricaoJson& Moeda(std::string nome, std::string propriedade, double T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::Moeda, membro);
  }
  TDescricaoJson& DataHora(std::string nome, std::string propriedade, TDateTime T::*membro) {
    return Escalar(std::move(nome), std::move(propriedade), TTipoCampo::DataHora, membro);
  }
  // A date kept as text, exposed as a date-time property.
  TDescricaoJson& DataTexto(std::string nome, std::string propriedade, std::string T::*membro) {
    Escalar(std::move(nome), std::move(propriedade), TTipoCampo::Texto, membro);
    vClasse.Campos.back().DataTexto = true;
    return *this;
  }

  template <class C>
  TDescricaoJson& Campo(std::string nome, std::string propriedade, std::unique_ptr<C> T::*membro) {
    static_assert(std::is_base_of_v<TObjetoJson, C>);
    TCampoJson campo = Base(std::move(nome), std::move(propriedade), TTipoCampo::Objeto, &C::Classe);
    campo.vQuantidade = [membro](const TObjetoJson& o) -> std::size_t { return Dono(o).*membro ? 1 : 0; };
    campo.vElemento = [membro](const TObjetoJson& o, std::size_t) -> const TObjetoJson* {
      return (Dono(o).*membro).get();
    };
    campo.vColoca = [membro](TObjetoJson& o, std::unique_ptr<TObjetoJson> filho) {
      Dono(o).*membro = std::unique_ptr<C>(static_cast<C*>(filho.release()));
    };
    campo.vLimpa = [membro](TObjetoJson& o) { (Dono(o).*membro).reset(); };
    vClasse.Campos.push_back(std::move(campo));
    return *this;
  }

  template <class C>
  TDescricaoJson& Campo(std::string nome, std::string propriedade, std::vector<std::unique_ptr<C>> T::*membro) {
    static_assert(std::is_base_of_v<TObjetoJson, C>);
    TCampoJson campo = Base(std::move(nome), std::move(propriedade), TTipoCampo::ListaObjetos, &C::Classe);
    campo.vQuantidade = [membro](const TObjetoJson& o) { return (Dono(o).*membro).size(); };
    campo.vElemento = [membro](const TObjetoJson& o, std::size_t i) -> const TObjetoJson* {
      return (Dono(o).*membro)[i].get();
    };
    campo.vColoca = [membro](TObjetoJson& o, std::unique_ptr<TObjetoJson> filho) {
      (Dono(o).*membro).push_back(std::unique_ptr<C>(static_cast<C*>(filho.release())));
    };
    campo.vLimpa = [membro](TObjetoJson& o) { (Dono(o).*membro).clear(); };
    vClasse.Campos.push_back(std::move(campo));
    return *this;
  }

  TClasseJson Monta() { return std::move(vClasse); }

 private:
  static T& Dono(TObjetoJson& o) { return static_cast<T&>(o); }
  static const T& Dono(const TObjetoJson& o) { return static_cast<const T&>(o); }

  static TCampoJson Base(std::string nome, std::string propriedade, TTipoCampo tipo, TCampoJson::ClasseFilho filho) {
    TCampoJson campo;
    campo.Nome = std::move(nome);
    campo.Propriedade = std::move(propriedade);
    campo.Tipo = tipo;
    campo.Filho = filho;
    campo.vChave = ChaveJsonDoCampo(campo.Nome);
    return campo;
  }

  template <class M>
  TDescricaoJson& Escalar(std::string nome, std::string propriedade, TTipoCampo tipo, M T::*membro) {
    TCampoJson campo = Base(std::move(nome), std::move(propriedade), tipo, nullptr);
    campo.vEndereco = [membro](TObjetoJson& o) -> void* { return &(Dono(o).*membro); };
    campo.vLimpa = [membro](TObjetoJson& o) { Dono(o).*membro = M{}; };
    vClasse.Campos.push_back(std::move(campo));
    return *this;
  }

  TClasseJson vClasse;
};
