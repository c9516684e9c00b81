#pragma once

#include <cmath>
#include <cstdint>
#include <string>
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

// Every operation comes in up to five shapes that differ only in how the key is named:
//   A (root, sub-key, key name, ...)  B (root, key, ...)  C (sub-key, key name, ...)
//   D (key name, ...) under "SOFTWARE\Corvane Informatica"  E (...) that key itself.
// A, C, D and E form the key and call B, which does the work.
#define ORIEL_REGISTRO_FORMAS_COM_VALOR(Resultado, Operacao, ...)                                           \
  Resultado Operacao(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName,               \
                     const std::string& pValueName __VA_OPT__(, ) __VA_ARGS__) const;                         \
  Resultado Operacao(HKEY pRootKey, const std::string& pSubKey,                                              \
                     const std::string& pValueName __VA_OPT__(, ) __VA_ARGS__) const;                         \
  Resultado Operacao(const std::string& pSubKey, const std::string& pKeyName,                               \
                     const std::string& pValueName __VA_OPT__(, ) __VA_ARGS__) const;                         \
  Resultado Operacao(const std::string& pKeyName, const std::string& pValueName __VA_OPT__(, ) __VA_ARGS__) \
      const;                                                                                                  \
  Resultado Operacao(const std::string& pValueName __VA_OPT__(, ) __VA_ARGS__) const;

// The settings store (the registry of the system): typed reads and writes of single values,
// existence checks, creation and removal of keys. Each call opens the store, does one thing and
// closes it; no state is kept between calls.
class TWindowsRegistryUtil {
 public:
  static constexpr HKEY RootKeyPadrao = HKEY_LOCAL_MACHINE;
  static constexpr const char* KeyPathPadrao = "SOFTWARE\\Corvane Informatica";

  static TWindowsRegistryUtil& get();

  // `pSubKey`, a backslash unless it already ends with one, and `pKeyName`.
  static std::string FormaChave(const std::string& pSubKey, const std::string& pKeyName);

  bool KeyExists(HKEY pRootKey, const std::string& pSubKey) const;
  bool KeyExists(const std::string& pSubKey, const std::string& pKeyName) const;
  bool KeyExists(const std::string& pKeyName) const;

  ORIEL_REGISTRO_FORMAS_COM_VALOR(bool, ValueExists)

  ORIEL_REGISTRO_FORMAS_COM_VALOR(std::string, ReadString)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(std::int32_t, ReadInteger)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(bool, ReadBool)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(double, ReadFloat)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(Currency, ReadCurrency)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(TDateTime, ReadDate)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(TDateTime, ReadDateTime)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(TDateTime, ReadTime)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(std::vector<std::uint8_t>, ReadBinaryData)

  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteString, const std::string& pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteExpandString, const std::string& pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteInteger, std::int32_t pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteBool, bool pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteFloat, double pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteCurrency, Currency pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteDate, TDateTime pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteDateTime, TDateTime pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteTime, TDateTime pValue)
  ORIEL_REGISTRO_FORMAS_COM_VALOR(void, WriteBinaryData, const std::vector<std::uint8_t>& pBuffer)

  ORIEL_REGISTRO_FORMAS_COM_VALOR(bool, DeleteValue)

  bool DeleteKey(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName) const;
  bool DeleteKey(HKEY pRootKey, const std::string& pSubKey) const;
  bool DeleteKey(const std::string& pSubKey, const std::string& pKeyName) const;
  bool DeleteKey(const std::string& pKeyName) const;

  bool CreateKey(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName) const;
  bool CreateKey(HKEY pRootKey, const std::string& pSubKey) const;
  bool CreateKey(const std::string& pSubKey, const std::string& pKeyName) const;
  bool CreateKey(const std::string& pKeyName) const;

 private:
  platform::RegistryValue Le(HKEY pRootKey, const std::string& pKey, const std::string& pValueName,
                             platform::RegistryType pTipo, bool pAceitaExpandido = false) const;
  double LeDouble(HKEY pRootKey, const std::string& pKey, const std::string& pValueName) const;
  void Grava(HKEY pRootKey, const std::string& pKey, const std::string& pValueName,
             platform::RegistryValue pValor) const;
};

#undef ORIEL_REGISTRO_FORMAS_COM_VALOR
