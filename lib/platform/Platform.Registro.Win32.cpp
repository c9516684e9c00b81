/*
 * Reads, writes and deletes keys and values under one registry root, chosen when the store is
 * built. A key path first passes through NormalizaChave; a path it rejects makes the reading
 * methods and DeleteKey report absence, while the writing ones throw. Text is UTF-8 for callers
 * and UTF-16 in the registry, converted on the way in and out. Key handles live in a local
 * ChaveAberta for the length of one call, so the store keeps nothing open between calls.
 */
#include "platform/Platform.Registro.h"

#include "Platform.Registro.Chave.h"
#include "Platform.Win32.h"

#include <cstring>

namespace platform {
namespace {

// Every access goes to the 64-bit view, also from a 32-bit program.
constexpr REGSAM kLeitura = KEY_READ | KEY_WOW64_64KEY;
constexpr REGSAM kEscrita = KEY_WRITE | KEY_WOW64_64KEY;
// RegDeleteTreeW needs the enumerate, query and set rights on the handle it empties, besides
// DELETE.
constexpr REGSAM kRemocao = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY;

HKEY Raiz(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

const char* NomeDaRaiz(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Owns at most one key handle and closes it on scope exit, also when a throw leaves the scope.
// Copying is deleted because two owners would close the same handle twice.
class ChaveAberta {
 public:
  ChaveAberta() = default;
  ~ChaveAberta() {
    if (vChave) RegCloseKey(vChave);
  }
  ChaveAberta(const ChaveAberta&) = delete;
  ChaveAberta& operator=(const ChaveAberta&) = delete;

  // Meant as the out parameter of one open call per object: a second open would overwrite the
  // first handle without closing it.
  HKEY* Endereco() { return &vChave; }
  HKEY Get() const { return vChave; }

 private:
  HKEY vChave = nullptr;
};

// Builds the exception and leaves the throw to the caller. The code is passed in because registry
// functions return it instead of setting GetLastError.
RegistryError Falha(RegistryRoot root, const std::string& chave, LSTATUS rc) {
  return RegistryError("O registro do Windows não pôde ser usado em \"" + std::string(NomeDaRaiz(root)) + "\\" + chave +
                       "\": " + win32::SystemMessage(static_cast<DWORD>(rc)));
}

// The key and its missing parents, opened for writing; throws when it cannot be.
void CriaChave(RegistryRoot root, std::string_view key, ChaveAberta& aberta) {
  const auto chave = NormalizaChave(key);
  if (!chave) throw RegistryError(ChaveInvalida(key));
  const LSTATUS rc = RegCreateKeyExW(Raiz(root), win32::Wide(*chave).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     kEscrita, nullptr, aberta.Endereco(), nullptr);
  if (rc != ERROR_SUCCESS) throw Falha(root, *chave, rc);
}

// Texts travel as UTF-8 here and as UTF-16 with a closing null in the registry.
std::vector<std::uint8_t> DadosParaORegistro(const RegistryValue& value) {
  // Other types pass through byte for byte, so their data must already be in the registry's own
  // layout.
  if (value.Type != RegistryType::String && value.Type != RegistryType::ExpandString) return value.Data;
  std::wstring texto =
      win32::Wide(std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size()));
  // Pushed explicitly so that size() counts the null: the two bytes of "ab" become three wide
  // characters, stored as 6 bytes.
  texto.push_back(L'\0');
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(texto.data());
  return std::vector<std::uint8_t>(bytes, bytes + texto.size() * sizeof(wchar_t));
}

std::vector<std::uint8_t> DadosDoRegistro(DWORD tipo, std::vector<std::uint8_t> dados) {
  if (tipo != REG_SZ && tipo != REG_EXPAND_SZ) return dados;
  // Stored text need not be well formed. The division drops an odd last byte, so 7 bytes give 3
  // characters, and copying into a wstring avoids reading the byte buffer through a misaligned
  // pointer.
  std::wstring texto(dados.size() / sizeof(wchar_t), L'\0');
  std::memcpy(texto.data(), dados.data(), texto.size() * sizeof(wchar_t));
  texto.resize(wcsnlen(texto.c_str(), texto.size()));  // up to the closing null, when there is one
  const std::string utf8 = win32::Utf8(texto);
  return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
}

}  // namespace

RegistryStore::RegistryStore(RegistryRoot root) : vRoot(root) {}

// A key we may not open still exists.
bool RegistryStore::KeyExists(std::string_view key) const {
  const auto chave = NormalizaChave(key);
  if (!chave) return false;
  ChaveAberta aberta;
  const LSTATUS rc = RegOpenKeyExW(Raiz(vRoot), win32::Wide(*chave).c_str(), 0, kLeitura, aberta.Endereco());
  return rc == ERROR_SUCCESS || rc == ERROR_ACCESS_DENIED;
}

// A key that cannot be opened for reading reads as missing, whatever the reason.
RegistryStore::ReadResult RegistryStore::Read(std::string_view key, std::string_view name) const {
  ReadResult resultado;
  const auto chave = NormalizaChave(key);
  if (!chave) return resultado;
  ChaveAberta aberta;
  if (RegOpenKeyExW(Raiz(vRoot), win32::Wide(*chave).c_str(), 0, kLeitura, aberta.Endereco()) != ERROR_SUCCESS)
    return resultado;
  // From here on the key is known to exist, so leaving early means that only the value is absent.
  resultado.Status = ReadStatus::ValueMissing;
  const std::wstring nome = win32::Wide(name);
  DWORD tipo = 0;
  std::vector<std::uint8_t> dados;
  LSTATUS rc;
  // The first pass has no buffer and only learns the size, say 10; the second fetches the 10
  // bytes. If another program enlarges the value in between, ERROR_MORE_DATA brings the new size
  // and the loop goes round again. An empty value ends on the first pass, since 0 < 0 is false.
  do {
    DWORD tamanho = static_cast<DWORD>(dados.size());
    rc = RegQueryValueExW(aberta.Get(), nome.c_str(), nullptr, &tipo, dados.empty() ? nullptr : dados.data(), &tamanho);
    if (rc == ERROR_SUCCESS && dados.size() < tamanho) {
      rc = ERROR_MORE_DATA;  // the size was asked: now the data
    } else if (rc == ERROR_SUCCESS) {
      dados.resize(tamanho);
    }
    // At least one byte, so that the next pass hands over a real buffer and does not ask for the
    // size again.
    if (rc == ERROR_MORE_DATA) dados.resize(tamanho == 0 ? 1 : tamanho);
  } while (rc == ERROR_MORE_DATA);
  if (rc == ERROR_FILE_NOT_FOUND) return resultado;
  if (rc != ERROR_SUCCESS) throw Falha(vRoot, *chave, rc);
  resultado.Status = ReadStatus::Found;
  // The type is cast by number here and in Write, so the RegistryType values must equal the REG_
  // constants.
  resultado.Value.Type = static_cast<RegistryType>(tipo);
  resultado.Value.Data = DadosDoRegistro(tipo, std::move(dados));
  return resultado;
}

void RegistryStore::Write(std::string_view key, std::string_view name, const RegistryValue& value) {
  ChaveAberta aberta;
  CriaChave(vRoot, key, aberta);
  const std::vector<std::uint8_t> dados = DadosParaORegistro(value);
  const LSTATUS rc = RegSetValueExW(aberta.Get(), win32::Wide(name).c_str(), 0, static_cast<DWORD>(value.Type),
                                    dados.data(), static_cast<DWORD>(dados.size()));
  // Dereferencing is sound here because CriaChave has already thrown for a key that does not
  // normalize.
  if (rc != ERROR_SUCCESS) throw Falha(vRoot, *NormalizaChave(key), rc);
}

void RegistryStore::CreateKey(std::string_view key) {
  ChaveAberta aberta;
  CriaChave(vRoot, key, aberta);
}

void RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  ChaveAberta aberta;
  CriaChave(vRoot, key, aberta);
  const LSTATUS rc = RegDeleteValueW(aberta.Get(), win32::Wide(name).c_str());
  // A value that was already absent counts as deleted.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) throw Falha(vRoot, *NormalizaChave(key), rc);
}

// The sub-keys and values go first, then the key itself, named in the 64-bit view.
bool RegistryStore::DeleteKey(std::string_view key) {
  const auto chave = NormalizaChave(key);
  // An empty path would open the root itself, and the tree deletion below would then empty the
  // whole root.
  if (!chave || chave->empty()) return false;
  const std::wstring caminho = win32::Wide(*chave);
  {
    ChaveAberta aberta;
    if (RegOpenKeyExW(Raiz(vRoot), caminho.c_str(), 0, kRemocao, aberta.Endereco()) != ERROR_SUCCESS) return false;
    // With a null sub-key name this empties the opened key but leaves the key itself. A failure
    // can come after part of the content is gone, so false does not mean that nothing changed.
    if (RegDeleteTreeW(aberta.Get(), nullptr) != ERROR_SUCCESS) return false;
  }
  // Runs after the inner block has closed our handle, as a deleted key lingers until its last
  // handle is closed.
  return RegDeleteKeyExW(Raiz(vRoot), caminho.c_str(), KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
}

}  // namespace platform
