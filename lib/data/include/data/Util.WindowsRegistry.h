#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Util.DateTime.h"
#include "foundation/Util.Exception.h"
#include "platform/Platform.Registro.h"

// The root keys of the settings store.
using HKEY = platform::RegistryRoot;
inline constexpr HKEY HKEY_LOCAL_MACHINE = platform::RegistryRoot::LocalMachine;
inline constexpr HKEY HKEY_CURRENT_USER = platform::RegistryRoot::CurrentUser;

// The fixed-point currency: a 64-bit count of ten-thousandths.
class Currency {
 public:
  constexpr Currency() = default;
  Currency(double valor) : vDecimosMilesimos(std::llround(valor * 10'000.0)) {}
  static Currency DeDecimosMilesimos(std::int64_t valor) {
    Currency c;
    c.vDecimosMilesimos = valor;
    return c;
  }
  std::int64_t DecimosMilesimos() const { return vDecimosMilesimos; }
  double ToDouble() const { return static_cast<double>(vDecimosMilesimos) / 10'000.0; }
  friend bool operator==(Currency, Currency) = default;

 private:
  std::int64_t vDecimosMilesimos = 0;
};

// A value read with another type than the one it holds.
class ERegistryException : public Exception {
 public:
  explicit ERegistryException(const std::string& message) : Exception("ERegistryException", message) {}
};

// A key of the store: its tree and its path. Callers name keys in five shapes, each a
// constructor: {root, sub-key, key name}, {root, key}, {sub-key, key name}, a key name under
// "SOFTWARE\Corvane Informatica" of the machine's tree, and {} for that key itself. A key name
// joins its sub-key with a backslash unless the sub-key already ends with one.
struct TChaveRegistro {
  static constexpr HKEY RootKeyPadrao = HKEY_LOCAL_MACHINE;
  static constexpr const char* KeyPathPadrao = "SOFTWARE\\Corvane Informatica";

  HKEY Raiz = RootKeyPadrao;
  std::string Caminho = KeyPathPadrao;

  TChaveRegistro() = default;
  TChaveRegistro(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName);
  TChaveRegistro(HKEY pRootKey, std::string pKey) : Raiz(pRootKey), Caminho(std::move(pKey)) {}
  TChaveRegistro(const std::string& pSubKey, const std::string& pKeyName);
  // Implicit: a key name alone stands for its key, as in ReadString("Veltra", "CaminhoBD").
  TChaveRegistro(const std::string& pKeyName);
  TChaveRegistro(const char* pKeyName) : TChaveRegistro(std::string(pKeyName)) {}
};

namespace registro_detalhe {
// A first argument that is not already a whole key: the call names its key in loose parts.
template <typename T>
concept PartesDeChave = !std::is_same_v<std::remove_cvref_t<T>, TChaveRegistro>;

// Calls pOperacao with the key formed by every argument but the last `Finais`, then those.
template <std::size_t Finais, typename Operacao, typename... A>
decltype(auto) NaChave(Operacao&& pOperacao, A&&... pArgs) {
  static_assert(sizeof...(A) >= Finais, "too few arguments for this operation");
  constexpr std::size_t partes = sizeof...(A) - Finais;
  auto args = std::forward_as_tuple(std::forward<A>(pArgs)...);
  return [&]<std::size_t... C, std::size_t... F>(std::index_sequence<C...>, std::index_sequence<F...>)->decltype(auto) {
    return pOperacao(TChaveRegistro(std::get<C>(std::move(args))...), std::get<partes + F>(std::move(args))...);
  }
  (std::make_index_sequence<partes>{}, std::make_index_sequence<Finais>{});
}
}  // namespace registro_detalhe

// The settings store (the registry of the system): typed reads and writes of single values,
// existence checks, creation and removal of keys. Each call opens the store, does one thing and
// closes it; no state is kept between calls.
class TWindowsRegistryUtil {
 public:
  static constexpr HKEY RootKeyPadrao = TChaveRegistro::RootKeyPadrao;
  static constexpr const char* KeyPathPadrao = TChaveRegistro::KeyPathPadrao;

  static TWindowsRegistryUtil& get();

  // `pSubKey`, a backslash unless it already ends with one, and `pKeyName`.
  static std::string FormaChave(const std::string& pSubKey, const std::string& pKeyName);

  bool KeyExists(const TChaveRegistro& pKey) const;
  // The key can be opened for reading and holds the value.
  bool ValueExists(const TChaveRegistro& pKey, const std::string& pValueName) const;

  std::string ReadString(const TChaveRegistro& pKey, const std::string& pValueName) const;
  std::int32_t ReadInteger(const TChaveRegistro& pKey, const std::string& pValueName) const;
  bool ReadBool(const TChaveRegistro& pKey, const std::string& pValueName) const;
  double ReadFloat(const TChaveRegistro& pKey, const std::string& pValueName) const;
  Currency ReadCurrency(const TChaveRegistro& pKey, const std::string& pValueName) const;
  TDateTime ReadDate(const TChaveRegistro& pKey, const std::string& pValueName) const;
  TDateTime ReadDateTime(const TChaveRegistro& pKey, const std::string& pValueName) const;
  TDateTime ReadTime(const TChaveRegistro& pKey, const std::string& pValueName) const;
  std::vector<std::uint8_t> ReadBinaryData(const TChaveRegistro& pKey, const std::string& pValueName) const;

  void WriteString(const TChaveRegistro& pKey, const std::string& pValueName, const std::string& pValue) const;
  void WriteExpandString(const TChaveRegistro& pKey, const std::string& pValueName, const std::string& pValue) const;
  void WriteInteger(const TChaveRegistro& pKey, const std::string& pValueName, std::int32_t pValue) const;
  void WriteBool(const TChaveRegistro& pKey, const std::string& pValueName, bool pValue) const;
  void WriteFloat(const TChaveRegistro& pKey, const std::string& pValueName, double pValue) const;
  void WriteCurrency(const TChaveRegistro& pKey, const std::string& pValueName, Currency pValue) const;
  void WriteDate(const TChaveRegistro& pKey, const std::string& pValueName, TDateTime pValue) const;
  void WriteDateTime(const TChaveRegistro& pKey, const std::string& pValueName, TDateTime pValue) const;
  void WriteTime(const TChaveRegistro& pKey, const std::string& pValueName, TDateTime pValue) const;
  void WriteBinaryData(const TChaveRegistro& pKey, const std::string& pValueName,
                       const std::vector<std::uint8_t>& pBuffer) const;

  // True when the key could be opened (it is created when missing), whether or not the value was there.
  bool DeleteValue(const TChaveRegistro& pKey, const std::string& pValueName) const;
  // Removes the key with its sub-keys and values.
  bool DeleteKey(const TChaveRegistro& pKey) const;
  // True when the key exists or was created, with its missing parents.
  bool CreateKey(const TChaveRegistro& pKey) const;

  // The same operations with the key named in loose parts first, as the company system's callers
  // write them: (root, sub-key, key name), (root, key), (sub-key, key name), (key name) or nothing
  // for the default key, then the value name and the value. Each lands on the one function above.
  template <registro_detalhe::PartesDeChave P, typename... A>
  bool KeyExists(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<0>([this](const TChaveRegistro& k, auto&&... r) { return KeyExists(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  bool DeleteKey(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<0>([this](const TChaveRegistro& k, auto&&... r) { return DeleteKey(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  bool CreateKey(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<0>([this](const TChaveRegistro& k, auto&&... r) { return CreateKey(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  bool ValueExists(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ValueExists(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  bool DeleteValue(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return DeleteValue(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  std::string ReadString(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadString(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  std::int32_t ReadInteger(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadInteger(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  bool ReadBool(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadBool(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  double ReadFloat(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadFloat(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  Currency ReadCurrency(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadCurrency(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  TDateTime ReadDate(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadDate(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  TDateTime ReadDateTime(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadDateTime(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  TDateTime ReadTime(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>([this](const TChaveRegistro& k, auto&&... r) { return ReadTime(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  std::vector<std::uint8_t> ReadBinaryData(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<1>(
        [this](const TChaveRegistro& k, auto&&... r) { return ReadBinaryData(k, r...); }, std::forward<P>(pParte),
        std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteString(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteString(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteExpandString(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>(
        [this](const TChaveRegistro& k, auto&&... r) { return WriteExpandString(k, r...); }, std::forward<P>(pParte),
        std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteInteger(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteInteger(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteBool(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteBool(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteFloat(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteFloat(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteCurrency(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteCurrency(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteDate(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteDate(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteDateTime(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteDateTime(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteTime(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>([this](const TChaveRegistro& k, auto&&... r) { return WriteTime(k, r...); },
                                        std::forward<P>(pParte), std::forward<A>(pResto)...);
  }
  template <registro_detalhe::PartesDeChave P, typename... A>
  void WriteBinaryData(P&& pParte, A&&... pResto) const {
    return registro_detalhe::NaChave<2>(
        [this](const TChaveRegistro& k, auto&&... r) { return WriteBinaryData(k, r...); }, std::forward<P>(pParte),
        std::forward<A>(pResto)...);
  }

 private:
  platform::RegistryValue Le(const TChaveRegistro& pKey, const std::string& pValueName, platform::RegistryType pTipo,
                             bool pAceitaExpandido = false) const;
  double LeDouble(const TChaveRegistro& pKey, const std::string& pValueName) const;
  void Grava(const TChaveRegistro& pKey, const std::string& pValueName, platform::RegistryValue pValor) const;
};
