#include "data/Util.WindowsRegistry.h"

#include <cstring>
#include <exception>

using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

RegistryStore Store(HKEY pRootKey) { return RegistryStore(pRootKey); }

std::string ComMotivo(std::string mensagem, const std::exception& erro) {
  return mensagem + " Motivo: " + erro.what();
}

std::string NaoPodeSerAberta(const std::string& pKey) { return "A chave \"" + pKey + "\" não pôde ser aberta."; }

template <class T>
RegistryValue Binario(const T& valor) {
  RegistryValue resultado{RegistryType::Binary, std::vector<std::uint8_t>(sizeof(T))};
  std::memcpy(resultado.Data.data(), &valor, sizeof(T));
  return resultado;
}

template <class T>
T DeBinario(const RegistryValue& valor) {
  T resultado{};
  std::memcpy(&resultado, valor.Data.data(), sizeof(T));
  return resultado;
}

RegistryValue Texto(RegistryType tipo, const std::string& valor) {
  return RegistryValue{tipo, std::vector<std::uint8_t>(valor.begin(), valor.end())};
}

RegistryValue DWord(std::int32_t valor) {
  const auto bits = static_cast<std::uint32_t>(valor);
  return RegistryValue{RegistryType::DWord,
                       {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
}

std::int32_t DeDWord(const RegistryValue& valor) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | valor.Data[static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(bits);
}

}  // namespace

// Shapes A, C, D and E of an operation: they only form the key and call shape B.
#define FORMAS_ACDE(Resultado, Operacao, Parametro, Argumento)                                               \
  Resultado TWindowsRegistryUtil::Operacao(HKEY pRootKey, const std::string& pSubKey,                        \
                                           const std::string& pKeyName,                                      \
                                           const std::string& pValueName Parametro) const {                  \
    return Operacao(pRootKey, FormaChave(pSubKey, pKeyName), pValueName Argumento);                          \
  }                                                                                                           \
  Resultado TWindowsRegistryUtil::Operacao(const std::string& pSubKey, const std::string& pKeyName,          \
                                           const std::string& pValueName Parametro) const {                  \
    return Operacao(HKEY_LOCAL_MACHINE, FormaChave(pSubKey, pKeyName), pValueName Argumento);                \
  }                                                                                                           \
  Resultado TWindowsRegistryUtil::Operacao(const std::string& pKeyName,                                      \
                                           const std::string& pValueName Parametro) const {                  \
    return Operacao(HKEY_LOCAL_MACHINE, FormaChave(KeyPathPadrao, pKeyName), pValueName Argumento);          \
  }                                                                                                           \
  Resultado TWindowsRegistryUtil::Operacao(const std::string& pValueName Parametro) const {                  \
    return Operacao(HKEY_LOCAL_MACHINE, KeyPathPadrao, pValueName Argumento);                                \
  }
#define SEM_VALOR
#define COM_VALOR(Tipo) , Tipo pValue
#define ARGUMENTO_VALOR , pValue

FORMAS_ACDE(bool, ValueExists, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(bool, DeleteValue, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(std::string, ReadString, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(std::int32_t, ReadInteger, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(bool, ReadBool, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(double, ReadFloat, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(Currency, ReadCurrency, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(TDateTime, ReadDate, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(TDateTime, ReadDateTime, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(TDateTime, ReadTime, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(std::vector<std::uint8_t>, ReadBinaryData, SEM_VALOR, SEM_VALOR)
FORMAS_ACDE(void, WriteString, COM_VALOR(const std::string&), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteExpandString, COM_VALOR(const std::string&), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteInteger, COM_VALOR(std::int32_t), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteBool, COM_VALOR(bool), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteFloat, COM_VALOR(double), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteCurrency, COM_VALOR(Currency), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteDate, COM_VALOR(TDateTime), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteDateTime, COM_VALOR(TDateTime), ARGUMENTO_VALOR)
FORMAS_ACDE(void, WriteTime, COM_VALOR(TDateTime), ARGUMENTO_VALOR)

// The buffer of binary data keeps its own parameter name.
void TWindowsRegistryUtil::WriteBinaryData(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName,
                                           const std::string& pValueName,
                                           const std::vector<std::uint8_t>& pBuffer) const {
  WriteBinaryData(pRootKey, FormaChave(pSubKey, pKeyName), pValueName, pBuffer);
}
void TWindowsRegistryUtil::WriteBinaryData(const std::string& pSubKey, const std::string& pKeyName,
                                           const std::string& pValueName,
                                           const std::vector<std::uint8_t>& pBuffer) const {
  WriteBinaryData(HKEY_LOCAL_MACHINE, FormaChave(pSubKey, pKeyName), pValueName, pBuffer);
}
void TWindowsRegistryUtil::WriteBinaryData(const std::string& pKeyName, const std::string& pValueName,
                                           const std::vector<std::uint8_t>& pBuffer) const {
  WriteBinaryData(HKEY_LOCAL_MACHINE, FormaChave(KeyPathPadrao, pKeyName), pValueName, pBuffer);
}
void TWindowsRegistryUtil::WriteBinaryData(const std::string& pValueName,
                                           const std::vector<std::uint8_t>& pBuffer) const {
  WriteBinaryData(HKEY_LOCAL_MACHINE, KeyPathPadrao, pValueName, pBuffer);
}

#undef FORMAS_ACDE
#undef SEM_VALOR
#undef COM_VALOR
#undef ARGUMENTO_VALOR

TWindowsRegistryUtil& TWindowsRegistryUtil::get() {
  static TWindowsRegistryUtil instancia;
  return instancia;
}

std::string TWindowsRegistryUtil::FormaChave(const std::string& pSubKey, const std::string& pKeyName) {
  if (!pSubKey.empty() && pSubKey.back() == '\\') return pSubKey + pKeyName;
  return pSubKey + "\\" + pKeyName;
}

// Key existence ---------------------------------------------------------------------------------

bool TWindowsRegistryUtil::KeyExists(HKEY pRootKey, const std::string& pSubKey) const {
  try {
    return Store(pRootKey).KeyExists(pSubKey);
  } catch (const std::exception&) {
    return false;
  }
}
bool TWindowsRegistryUtil::KeyExists(const std::string& pSubKey, const std::string& pKeyName) const {
  return KeyExists(HKEY_LOCAL_MACHINE, FormaChave(pSubKey, pKeyName));
}
bool TWindowsRegistryUtil::KeyExists(const std::string& pKeyName) const {
  return KeyExists(HKEY_LOCAL_MACHINE, FormaChave(KeyPathPadrao, pKeyName));
}

bool TWindowsRegistryUtil::ValueExists(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName) const {
  try {
    return Store(pRootKey).Read(pSubKey, pValueName).Status == RegistryStore::ReadStatus::Found;
  } catch (const std::exception&) {
    return false;
  }
}

// Reads -----------------------------------------------------------------------------------------

RegistryValue TWindowsRegistryUtil::Le(HKEY pRootKey, const std::string& pKey, const std::string& pValueName,
                                       RegistryType pTipo, bool pAceitaExpandido) const {
  RegistryStore::ReadResult lido;
  try {
    lido = Store(pRootKey).Read(pKey, pValueName);
  } catch (const std::exception& erro) {
    throw Exception(ComMotivo(NaoPodeSerAberta(pKey), erro));
  }
  if (lido.Status == RegistryStore::ReadStatus::KeyMissing) throw Exception(NaoPodeSerAberta(pKey));
  if (lido.Status == RegistryStore::ReadStatus::ValueMissing)
    throw Exception("O valor \"" + pValueName + "\" não existe na chave \"" + pKey + "\".");
  const bool tipoAceito = lido.Value.Type == pTipo || (pAceitaExpandido && lido.Value.Type == RegistryType::ExpandString);
  const bool tamanhoAceito = pTipo != RegistryType::DWord || lido.Value.Data.size() == 4;
  if (!tipoAceito || !tamanhoAceito) throw ERegistryException("Tipo de dado inválido para \"" + pValueName + "\".");
  return lido.Value;
}

double TWindowsRegistryUtil::LeDouble(HKEY pRootKey, const std::string& pKey, const std::string& pValueName) const {
  const auto valor = Le(pRootKey, pKey, pValueName, RegistryType::Binary);
  if (valor.Data.size() != sizeof(double))
    throw ERegistryException("Tipo de dado inválido para \"" + pValueName + "\".");
  return DeBinario<double>(valor);
}

std::string TWindowsRegistryUtil::ReadString(HKEY pRootKey, const std::string& pSubKey,
                                             const std::string& pValueName) const {
  const auto valor = Le(pRootKey, pSubKey, pValueName, RegistryType::String, true);
  return std::string(valor.Data.begin(), valor.Data.end());
}

std::int32_t TWindowsRegistryUtil::ReadInteger(HKEY pRootKey, const std::string& pSubKey,
                                               const std::string& pValueName) const {
  return DeDWord(Le(pRootKey, pSubKey, pValueName, RegistryType::DWord));
}

bool TWindowsRegistryUtil::ReadBool(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName) const {
  return ReadInteger(pRootKey, pSubKey, pValueName) != 0;
}

double TWindowsRegistryUtil::ReadFloat(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName) const {
  return LeDouble(pRootKey, pSubKey, pValueName);
}

Currency TWindowsRegistryUtil::ReadCurrency(HKEY pRootKey, const std::string& pSubKey,
                                            const std::string& pValueName) const {
  const auto valor = Le(pRootKey, pSubKey, pValueName, RegistryType::Binary);
  if (valor.Data.size() != sizeof(std::int64_t))
    throw ERegistryException("Tipo de dado inválido para \"" + pValueName + "\".");
  return Currency::DeDecimosMilesimos(DeBinario<std::int64_t>(valor));
}

TDateTime TWindowsRegistryUtil::ReadDate(HKEY pRootKey, const std::string& pSubKey,
                                         const std::string& pValueName) const {
  return LeDouble(pRootKey, pSubKey, pValueName);
}

TDateTime TWindowsRegistryUtil::ReadDateTime(HKEY pRootKey, const std::string& pSubKey,
                                             const std::string& pValueName) const {
  return LeDouble(pRootKey, pSubKey, pValueName);
}

TDateTime TWindowsRegistryUtil::ReadTime(HKEY pRootKey, const std::string& pSubKey,
                                         const std::string& pValueName) const {
  return LeDouble(pRootKey, pSubKey, pValueName);
}

std::vector<std::uint8_t> TWindowsRegistryUtil::ReadBinaryData(HKEY pRootKey, const std::string& pSubKey,
                                                               const std::string& pValueName) const {
  return Le(pRootKey, pSubKey, pValueName, RegistryType::Binary).Data;
}

// Writes ----------------------------------------------------------------------------------------

void TWindowsRegistryUtil::Grava(HKEY pRootKey, const std::string& pKey, const std::string& pValueName,
                                 RegistryValue pValor) const {
  try {
    Store(pRootKey).Write(pKey, pValueName, pValor);
  } catch (const std::exception& erro) {
    throw Exception(ComMotivo("A chave \"" + pKey + "\" não pôde ser criada/aberta.", erro));
  }
}

void TWindowsRegistryUtil::WriteString(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                       const std::string& pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Texto(RegistryType::String, pValue));
}

void TWindowsRegistryUtil::WriteExpandString(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                             const std::string& pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Texto(RegistryType::ExpandString, pValue));
}

void TWindowsRegistryUtil::WriteInteger(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                        std::int32_t pValue) const {
  Grava(pRootKey, pSubKey, pValueName, DWord(pValue));
}

void TWindowsRegistryUtil::WriteBool(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                     bool pValue) const {
  Grava(pRootKey, pSubKey, pValueName, DWord(pValue ? 1 : 0));
}

void TWindowsRegistryUtil::WriteFloat(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                      double pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteCurrency(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                         Currency pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Binario(pValue.DecimosMilesimos()));
}

void TWindowsRegistryUtil::WriteDate(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                     TDateTime pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteDateTime(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                         TDateTime pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteTime(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                     TDateTime pValue) const {
  Grava(pRootKey, pSubKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteBinaryData(HKEY pRootKey, const std::string& pSubKey, const std::string& pValueName,
                                           const std::vector<std::uint8_t>& pBuffer) const {
  Grava(pRootKey, pSubKey, pValueName, RegistryValue{RegistryType::Binary, pBuffer});
}

// Keys and removal ------------------------------------------------------------------------------

bool TWindowsRegistryUtil::DeleteValue(HKEY pRootKey, const std::string& pSubKey,
                                       const std::string& pValueName) const {
  try {
    Store(pRootKey).DeleteValue(pSubKey, pValueName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TWindowsRegistryUtil::DeleteKey(HKEY pRootKey, const std::string& pSubKey) const {
  try {
    return Store(pRootKey).DeleteKey(pSubKey);
  } catch (const std::exception&) {
    return false;
  }
}
bool TWindowsRegistryUtil::DeleteKey(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName) const {
  return DeleteKey(pRootKey, FormaChave(pSubKey, pKeyName));
}
bool TWindowsRegistryUtil::DeleteKey(const std::string& pSubKey, const std::string& pKeyName) const {
  return DeleteKey(HKEY_LOCAL_MACHINE, FormaChave(pSubKey, pKeyName));
}
bool TWindowsRegistryUtil::DeleteKey(const std::string& pKeyName) const {
  return DeleteKey(HKEY_LOCAL_MACHINE, FormaChave(KeyPathPadrao, pKeyName));
}

bool TWindowsRegistryUtil::CreateKey(HKEY pRootKey, const std::string& pSubKey) const {
  try {
    Store(pRootKey).CreateKey(pSubKey);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
bool TWindowsRegistryUtil::CreateKey(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName) const {
  return CreateKey(pRootKey, FormaChave(pSubKey, pKeyName));
}
bool TWindowsRegistryUtil::CreateKey(const std::string& pSubKey, const std::string& pKeyName) const {
  return CreateKey(HKEY_LOCAL_MACHINE, FormaChave(pSubKey, pKeyName));
}
bool TWindowsRegistryUtil::CreateKey(const std::string& pKeyName) const {
  return CreateKey(HKEY_LOCAL_MACHINE, FormaChave(KeyPathPadrao, pKeyName));
}
