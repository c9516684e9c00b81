/*
 * Stores and reads typed values in the Windows registry, using a store made from the key's root
 * for each operation. Typed reads pass through Le, which checks that the key and the value exist
 * and that the type fits, and typed writes pass through Grava. Reals, currency and dates are kept
 * as the raw bytes of their memory form, so they have to be read back as the kind that was
 * written. Reads and writes throw on failure, while existence checks, deletions and key creation
 * answer false.
 */
#include "data/Util.WindowsRegistry.h"

#include <cstring>
#include <exception>

using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

RegistryStore Store(HKEY pRootKey) { return RegistryStore(pRootKey); }

std::string ComMotivo(std::string mensagem, const std::exception& erro) { return mensagem + " Motivo: " + erro.what(); }

std::string NaoPodeSerAberta(const std::string& pKey) { return "A chave \"" + pKey + "\" não pôde ser aberta."; }

// Copies the object's memory as it is, so T must be a plain value without pointers; a double gives
// 8 bytes.
template <class T>
RegistryValue Binario(const T& valor) {
  RegistryValue resultado{RegistryType::Binary, std::vector<std::uint8_t>(sizeof(T))};
  std::memcpy(resultado.Data.data(), &valor, sizeof(T));
  return resultado;
}

// Copies sizeof(T) bytes without looking at the length. The caller has to compare the size first,
// as LeDouble and ReadCurrency do.
template <class T>
T DeBinario(const RegistryValue& valor) {
  T resultado{};
  std::memcpy(&resultado, valor.Data.data(), sizeof(T));
  return resultado;
}

// The bytes go in without a terminating zero, and ReadString builds its result from the whole data
// in the same way.
RegistryValue Texto(RegistryType tipo, const std::string& valor) {
  return RegistryValue{tipo, std::vector<std::uint8_t>(valor.begin(), valor.end())};
}

// Low byte first: 258 becomes 2, 1, 0, 0. Going through unsigned keeps the bit pattern of negative
// numbers, so -1 becomes four bytes of 0xFF.
RegistryValue DWord(std::int32_t valor) {
  const auto bits = static_cast<std::uint32_t>(valor);
  return RegistryValue{RegistryType::DWord,
                       {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
}

// Rebuilds from the highest byte down: 2, 1, 0, 0 gives 0, 0, 1 and then 1 * 256 + 2 = 258. It
// needs four bytes, which Le guarantees for a DWord.
std::int32_t DeDWord(const RegistryValue& valor) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | valor.Data[static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(bits);
}

}  // namespace

// The one constructor that chooses the root; the other two leave Raiz at its default.
TChaveRegistro::TChaveRegistro(HKEY pRootKey, const std::string& pSubKey, const std::string& pKeyName)
    : Raiz(pRootKey), Caminho(TWindowsRegistryUtil::FormaChave(pSubKey, pKeyName)) {}

TChaveRegistro::TChaveRegistro(const std::string& pSubKey, const std::string& pKeyName)
    : Caminho(TWindowsRegistryUtil::FormaChave(pSubKey, pKeyName)) {}

TChaveRegistro::TChaveRegistro(const std::string& pKeyName)
    : Caminho(TWindowsRegistryUtil::FormaChave(KeyPathPadrao, pKeyName)) {}

// Created at the first call and shared from then on; the language makes that creation happen once
// even with several threads.
TWindowsRegistryUtil& TWindowsRegistryUtil::get() {
  static TWindowsRegistryUtil instancia;
  return instancia;
}

// Adds a backslash only when the subkey does not end in one, so "A" and "A\" with "B" both give
// "A\B". An empty subkey gives "\B".
std::string TWindowsRegistryUtil::FormaChave(const std::string& pSubKey, const std::string& pKeyName) {
  if (!pSubKey.empty() && pSubKey.back() == '\\') return pSubKey + pKeyName;
  return pSubKey + "\\" + pKeyName;
}

// Key existence ---------------------------------------------------------------------------------

bool TWindowsRegistryUtil::KeyExists(const TChaveRegistro& pKey) const {
  // False also covers a store that failed, for example for lack of access, so it does not prove
  // that the key is absent.
  try {
    return Store(pKey.Raiz).KeyExists(pKey.Caminho);
  } catch (const std::exception&) {
    return false;
  }
}

bool TWindowsRegistryUtil::ValueExists(const TChaveRegistro& pKey, const std::string& pValueName) const {
  try {
    // A value of any type counts, so a typed read can still refuse it.
    return Store(pKey.Raiz).Read(pKey.Caminho, pValueName).Status == RegistryStore::ReadStatus::Found;
  } catch (const std::exception&) {
    return false;
  }
}

// Reads -----------------------------------------------------------------------------------------

RegistryValue TWindowsRegistryUtil::Le(const TChaveRegistro& pKey, const std::string& pValueName, RegistryType pTipo,
                                       bool pAceitaExpandido) const {
  // A store failure, a missing key, a missing value and a wrong type are told apart in that order.
  // The first three throw Exception and the last ERegistryException, each naming the key or value
  // concerned.
  RegistryStore::ReadResult lido;
  try {
    lido = Store(pKey.Raiz).Read(pKey.Caminho, pValueName);
  } catch (const std::exception& erro) {
    throw Exception(ComMotivo(NaoPodeSerAberta(pKey.Caminho), erro));
  }
  if (lido.Status == RegistryStore::ReadStatus::KeyMissing) throw Exception(NaoPodeSerAberta(pKey.Caminho));
  if (lido.Status == RegistryStore::ReadStatus::ValueMissing)
    throw Exception("O valor \"" + pValueName + "\" não existe na chave \"" + pKey.Caminho + "\".");
  // An expandable string passes as a plain one only when the caller allows it, which ReadString
  // does.
  const bool tipoAceito =
      lido.Value.Type == pTipo || (pAceitaExpandido && lido.Value.Type == RegistryType::ExpandString);
  // DeDWord reads four bytes by index, so any other length is refused here. The size of binary
  // data is left to the callers, since only they know what it holds.
  const bool tamanhoAceito = pTipo != RegistryType::DWord || lido.Value.Data.size() == 4;
  if (!tipoAceito || !tamanhoAceito) throw ERegistryException("Tipo de dado inválido para \"" + pValueName + "\".");
  return lido.Value;
}

// Serves the real, date and time reads. The size is checked because Le accepts binary data of any
// length.
double TWindowsRegistryUtil::LeDouble(const TChaveRegistro& pKey, const std::string& pValueName) const {
  const auto valor = Le(pKey, pValueName, RegistryType::Binary);
  if (valor.Data.size() != sizeof(double))
    throw ERegistryException("Tipo de dado inválido para \"" + pValueName + "\".");
  return DeBinario<double>(valor);
}

std::string TWindowsRegistryUtil::ReadString(const TChaveRegistro& pKey, const std::string& pValueName) const {
  const auto valor = Le(pKey, pValueName, RegistryType::String, true);
  return std::string(valor.Data.begin(), valor.Data.end());
}

std::int32_t TWindowsRegistryUtil::ReadInteger(const TChaveRegistro& pKey, const std::string& pValueName) const {
  return DeDWord(Le(pKey, pValueName, RegistryType::DWord));
}

// Any nonzero number counts as true, though WriteBool stores only 1 or 0.
bool TWindowsRegistryUtil::ReadBool(const TChaveRegistro& pKey, const std::string& pValueName) const {
  return ReadInteger(pKey, pValueName) != 0;
}

double TWindowsRegistryUtil::ReadFloat(const TChaveRegistro& pKey, const std::string& pValueName) const {
  return LeDouble(pKey, pValueName);
}

// The eight bytes are a whole number of ten-thousandths: 12.34 is kept as 123400. A double has the
// same size, so a value saved by WriteFloat would pass the check and give a meaningless amount.
Currency TWindowsRegistryUtil::ReadCurrency(const TChaveRegistro& pKey, const std::string& pValueName) const {
  const auto valor = Le(pKey, pValueName, RegistryType::Binary);
  if (valor.Data.size() != sizeof(std::int64_t))
    throw ERegistryException("Tipo de dado inválido para \"" + pValueName + "\".");
  return Currency::DeDecimosMilesimos(DeBinario<std::int64_t>(valor));
}

// The stored number comes back whole; a time of day saved with the date is not cut off.
TDateTime TWindowsRegistryUtil::ReadDate(const TChaveRegistro& pKey, const std::string& pValueName) const {
  return LeDouble(pKey, pValueName);
}

TDateTime TWindowsRegistryUtil::ReadDateTime(const TChaveRegistro& pKey, const std::string& pValueName) const {
  return LeDouble(pKey, pValueName);
}

TDateTime TWindowsRegistryUtil::ReadTime(const TChaveRegistro& pKey, const std::string& pValueName) const {
  return LeDouble(pKey, pValueName);
}

// Binary data of any length is returned, including none.
std::vector<std::uint8_t> TWindowsRegistryUtil::ReadBinaryData(const TChaveRegistro& pKey,
                                                               const std::string& pValueName) const {
  return Le(pKey, pValueName, RegistryType::Binary).Data;
}

// Writes ----------------------------------------------------------------------------------------

void TWindowsRegistryUtil::Grava(const TChaveRegistro& pKey, const std::string& pValueName,
                                 RegistryValue pValor) const {
  // Whatever the store throws is turned into one Exception with the key's path and the original
  // reason, so callers have a single type to catch.
  try {
    Store(pKey.Raiz).Write(pKey.Caminho, pValueName, pValor);
  } catch (const std::exception& erro) {
    throw Exception(ComMotivo("A chave \"" + pKey.Caminho + "\" não pôde ser criada/aberta.", erro));
  }
}

void TWindowsRegistryUtil::WriteString(const TChaveRegistro& pKey, const std::string& pValueName,
                                       const std::string& pValue) const {
  Grava(pKey, pValueName, Texto(RegistryType::String, pValue));
}

void TWindowsRegistryUtil::WriteExpandString(const TChaveRegistro& pKey, const std::string& pValueName,
                                             const std::string& pValue) const {
  // Stored with its own type, so the variables in the text are kept as written; ReadString accepts
  // it too.
  Grava(pKey, pValueName, Texto(RegistryType::ExpandString, pValue));
}

void TWindowsRegistryUtil::WriteInteger(const TChaveRegistro& pKey, const std::string& pValueName,
                                        std::int32_t pValue) const {
  Grava(pKey, pValueName, DWord(pValue));
}

void TWindowsRegistryUtil::WriteBool(const TChaveRegistro& pKey, const std::string& pValueName, bool pValue) const {
  Grava(pKey, pValueName, DWord(pValue ? 1 : 0));
}

void TWindowsRegistryUtil::WriteFloat(const TChaveRegistro& pKey, const std::string& pValueName, double pValue) const {
  Grava(pKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteCurrency(const TChaveRegistro& pKey, const std::string& pValueName,
                                         Currency pValue) const {
  // Stored as the exact integer count, with no rounding through a double.
  Grava(pKey, pValueName, Binario(pValue.DecimosMilesimos()));
}

void TWindowsRegistryUtil::WriteDate(const TChaveRegistro& pKey, const std::string& pValueName,
                                     TDateTime pValue) const {
  // Date, date-time and time are stored alike, as the full value. LeDouble reads them back, so
  // TDateTime must keep the size and form of a double.
  Grava(pKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteDateTime(const TChaveRegistro& pKey, const std::string& pValueName,
                                         TDateTime pValue) const {
  Grava(pKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteTime(const TChaveRegistro& pKey, const std::string& pValueName,
                                     TDateTime pValue) const {
  Grava(pKey, pValueName, Binario(pValue));
}

void TWindowsRegistryUtil::WriteBinaryData(const TChaveRegistro& pKey, const std::string& pValueName,
                                           const std::vector<std::uint8_t>& pBuffer) const {
  Grava(pKey, pValueName, RegistryValue{RegistryType::Binary, pBuffer});
}

// Keys and removal ------------------------------------------------------------------------------

bool TWindowsRegistryUtil::DeleteValue(const TChaveRegistro& pKey, const std::string& pValueName) const {
  // True means that the store raised no error; the call does not tell whether the value was there
  // before.
  try {
    Store(pKey.Raiz).DeleteValue(pKey.Caminho, pValueName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TWindowsRegistryUtil::DeleteKey(const TChaveRegistro& pKey) const {
  try {
    // Here the store's own answer is passed on, and an exception also becomes false.
    return Store(pKey.Raiz).DeleteKey(pKey.Caminho);
  } catch (const std::exception&) {
    return false;
  }
}

bool TWindowsRegistryUtil::CreateKey(const TChaveRegistro& pKey) const {
  try {
    // The caller learns only that creation failed, not why; Grava is the path that keeps the
    // reason.
    Store(pKey.Raiz).CreateKey(pKey.Caminho);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
