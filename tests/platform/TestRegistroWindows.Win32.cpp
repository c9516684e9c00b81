/*
 * Checks the store against the real registry of the current user. Each test works below a key
 * named after its own process number, which TearDown deletes. Values go in through the store and
 * come back through it, and in one test through the Windows API directly, so that a mistake made
 * alike in writing and reading cannot hide.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Platform.Registro.h"

namespace {

using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;

std::vector<std::uint8_t> Bytes(std::string_view texto) { return {texto.begin(), texto.end()}; }

// A key of the test's own in the user's tree of the registry itself, removed at the end.
class WindowsRegistryTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too. A key that was not created just makes DeleteKey return
  // false.
  void TearDown() override { vStore.DeleteKey(vChave); }

  RegistryStore vStore{platform::RegistryRoot::CurrentUser};
  const std::string vChave = "Software\\OrielTeste\\" + std::to_string(GetCurrentProcessId());
};

TEST_F(WindowsRegistryTest, TextsAreUtf16InTheRegistryAndUtf8ForTheProgram) {
  vStore.Write(vChave + "\\Banco", "CaminhoBD", {RegistryType::String, Bytes("C:\\Configuração\\dados.fdb")});
  wchar_t lido[256] = {};
  // The size is in bytes, not characters: 512 for 256 wchar_t of two bytes each.
  DWORD tamanho = sizeof lido;
  const std::wstring chave = L"Software\\OrielTeste\\" + std::to_wstring(GetCurrentProcessId()) + L"\\Banco";
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, chave.c_str(), L"CaminhoBD", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr,
                         lido, &tamanho),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(lido), L"C:\\Configura\u00e7\u00e3o\\dados.fdb");
  // The path has a separator at both ends and the names are in another case, yet the same value
  // must be found.
  const auto resultado = vStore.Read("\\" + vChave + "\\banco\\", "caminhobd");
  ASSERT_EQ(resultado.Status, RegistryStore::ReadStatus::Found);
  EXPECT_EQ(resultado.Value.Type, RegistryType::String);
  EXPECT_EQ(resultado.Value.Data, Bytes("C:\\Configuração\\dados.fdb"));
}

// The empty text and the empty binary must come back as found, with their type and no data, not as
// missing. The integer's data is its four bytes with the lowest first, so {7, 0, 0, 0} is 7.
TEST_F(WindowsRegistryTest, EveryKindOfValueReadsBackAsWritten) {
  const struct {
    const char* nome;
    RegistryValue valor;
  } casos[] = {
      {"Texto", {RegistryType::String, Bytes("ação")}},
      {"TextoVazio", {RegistryType::String, {}}},
      {"Expansivel", {RegistryType::ExpandString, Bytes("%SystemRoot%\\x")}},
      {"Inteiro", {RegistryType::DWord, {7, 0, 0, 0}}},
      {"Binario", {RegistryType::Binary, {1, 2, 3, 0, 255}}},
      {"BinarioVazio", {RegistryType::Binary, {}}},
  };
  // All values are in the key before the first is read, so one that overwrote another would show.
  for (const auto& caso : casos) vStore.Write(vChave, caso.nome, caso.valor);
  for (const auto& caso : casos) {
    const auto lido = vStore.Read(vChave, caso.nome);
    ASSERT_EQ(lido.Status, RegistryStore::ReadStatus::Found) << caso.nome;
    EXPECT_EQ(lido.Value.Type, caso.valor.Type) << caso.nome;
    EXPECT_EQ(lido.Value.Data, caso.valor.Data) << caso.nome;
  }
}

TEST_F(WindowsRegistryTest, MissingKeysAndValuesAreAnswersAndKeysGoWithEverythingUnder) {
  EXPECT_EQ(vStore.Read(vChave, "V").Status, RegistryStore::ReadStatus::KeyMissing);
  EXPECT_FALSE(vStore.KeyExists(vChave));
  // The same call that deletes a value makes the key when it is absent, which moves the answer
  // from KeyMissing to ValueMissing.
  vStore.DeleteValue(vChave + "\\Vazia", "V");  // creates the key
  EXPECT_TRUE(vStore.KeyExists(vChave + "\\Vazia"));
  EXPECT_EQ(vStore.Read(vChave + "\\Vazia", "V").Status, RegistryStore::ReadStatus::ValueMissing);

  vStore.Write(vChave + "\\A\\B", "V", {RegistryType::DWord, {1, 0, 0, 0}});
  vStore.DeleteValue(vChave + "\\A\\B", "V");
  EXPECT_EQ(vStore.Read(vChave + "\\A\\B", "V").Status, RegistryStore::ReadStatus::ValueMissing);
  vStore.Write(vChave + "\\A\\B", "V", {RegistryType::DWord, {1, 0, 0, 0}});
  // Only A is named, but B under it goes as well. Deleting A again returns false, since nothing is
  // left to delete.
  EXPECT_TRUE(vStore.DeleteKey(vChave + "\\A"));
  EXPECT_FALSE(vStore.KeyExists(vChave + "\\A\\B"));
  EXPECT_FALSE(vStore.DeleteKey(vChave + "\\A"));
  // An empty path names no key and is answered with false.
  EXPECT_FALSE(vStore.DeleteKey(""));
  // A doubled separator in the middle leaves a part without a name and throws, unlike the
  // separators at the ends accepted above.
  EXPECT_THROW(vStore.Write(vChave + "\\\\X", "V", {RegistryType::DWord, {1, 0, 0, 0}}), platform::RegistryError);
}

}  // namespace
