/*
 * Exercises the registry class over its file-backed store on a POSIX system. Most tests derive
 * from RegistryTest, whose PastaRegistro supplies the folder that holds the store's files, and
 * they write through one form of call and read back through another. They cover how the parts of a
 * key form its path, the value types, deletion, letter case, damaged files and two processes
 * writing at once. The last test checks which file is used for each root when that folder is set
 * and when it is not.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PastaRegistro.h"
#include "data/Util.WindowsRegistry.h"

namespace {

// Where the bare key name "Veltra" leads, under HKEY_LOCAL_MACHINE.
constexpr const char* kVeltra = "SOFTWARE\\Corvane Informatica\\Veltra";

// Returns the message of what `acao` raises. When nothing is raised, the marker text makes the
// comparison fail and says why.
std::string MensagemDe(const std::function<void()>& acao) {
  try {
    acao();
  } catch (const std::exception& erro) {
    return erro.what();
  }
  return "(nada lançado)";
}

// The utility is reached through get(), so what separates one test from the next is the folder in
// `vPasta`, not a new object.
class RegistryTest : public ::testing::Test {
 protected:
  PastaRegistro vPasta;
  TWindowsRegistryUtil& vReg = TWindowsRegistryUtil::get();
};

// `grava` writes "valor" under the name "Nome" through one form of key; `chaveEsperada` is the
// full path under HKEY_LOCAL_MACHINE where it has to arrive.
struct CasoForma {
  const char* nome;
  std::function<void(TWindowsRegistryUtil&)> grava;
  const char* chaveEsperada;
};

void PrintTo(const CasoForma& caso, std::ostream* saida) { *saida << caso.nome; }

class FormaChaveTest : public RegistryTest, public ::testing::WithParamInterface<CasoForma> {};

// Reads back by root and full path, so an error in how a short form is expanded cannot cancel
// itself out between write and read.
TEST_P(FormaChaveTest, EachShapeWritesToTheKeyItForms) {
  GetParam().grava(vReg);
  EXPECT_EQ(vReg.ReadString({HKEY_LOCAL_MACHINE, GetParam().chaveEsperada}, "Nome"), "valor");
  EXPECT_TRUE(vReg.ValueExists({HKEY_LOCAL_MACHINE, GetParam().chaveEsperada}, "Nome"));
}

// A gives root, path and key; B root and full path; C path and key; D a key name alone; E nothing.
// C, D and E use HKEY_LOCAL_MACHINE, and D and E also start from the default path, to which D adds
// its name. The variants with a trailing backslash must reach the same key as those without.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FormaChaveTest,
    ::testing::Values(
        CasoForma{"A",
                  [](auto& r) {
                    r.WriteString({HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "Y"}, "Nome", "valor");
                  },
                  "SOFTWARE\\X\\Y"},
        CasoForma{"A_TrailingBackslash",
                  [](auto& r) {
                    r.WriteString({HKEY_LOCAL_MACHINE, "SOFTWARE\\X\\", "Y"}, "Nome", "valor");
                  },
                  "SOFTWARE\\X\\Y"},
        CasoForma{"B",
                  [](auto& r) {
                    r.WriteString({HKEY_LOCAL_MACHINE, "SOFTWARE\\B"}, "Nome", "valor");
                  },
                  "SOFTWARE\\B"},
        CasoForma{"C",
                  [](auto& r) {
                    r.WriteString({"SOFTWARE\\C", "Z"}, "Nome", "valor");
                  },
                  "SOFTWARE\\C\\Z"},
        CasoForma{"C_TrailingBackslash",
                  [](auto& r) {
                    r.WriteString({"SOFTWARE\\C\\", "Z"}, "Nome", "valor");
                  },
                  "SOFTWARE\\C\\Z"},
        CasoForma{"D", [](auto& r) { r.WriteString("Veltra", "Nome", "valor"); }, kVeltra},
        CasoForma{"E", [](auto& r) { r.WriteString({}, "Nome", "valor"); }, "SOFTWARE\\Corvane Informatica"},
        // The same shapes with the key's parts as loose arguments.
        CasoForma{"A_SeparateArguments",
                  [](auto& r) { r.WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\X\\", "Y", "Nome", "valor"); },
                  "SOFTWARE\\X\\Y"},
        CasoForma{"B_SeparateArguments",
                  [](auto& r) { r.WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\B", "Nome", "valor"); }, "SOFTWARE\\B"},
        CasoForma{"C_SeparateArguments", [](auto& r) { r.WriteString("SOFTWARE\\C", "Z", "Nome", "valor"); },
                  "SOFTWARE\\C\\Z"},
        CasoForma{"E_SeparateArguments", [](auto& r) { r.WriteString("Nome", "valor"); },
                  "SOFTWARE\\Corvane Informatica"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(RegistryTest, LooseKeyPartsReadDeleteAndCreateOnTheSameKey) {
  // Written with the path in two parts and read below with the parts already joined: both must
  // mean the same key. The value 7 also reads as true.
  vReg.WriteInteger(HKEY_CURRENT_USER, "SOFTWARE\\T", "K", "Numero", 7);
  EXPECT_EQ(vReg.ReadInteger(HKEY_CURRENT_USER, "SOFTWARE\\T\\K", "Numero"), 7);
  EXPECT_TRUE(vReg.ReadBool(HKEY_CURRENT_USER, "SOFTWARE\\T", "K", "Numero"));
  EXPECT_TRUE(vReg.KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\T", "K"));
  EXPECT_FALSE(vReg.KeyExists("SOFTWARE\\T", "K")) << "shape C is the machine's tree";
  EXPECT_TRUE(vReg.DeleteValue(HKEY_CURRENT_USER, "SOFTWARE\\T", "K", "Numero"));
  EXPECT_FALSE(vReg.ValueExists(HKEY_CURRENT_USER, "SOFTWARE\\T\\K", "Numero"));
  EXPECT_TRUE(vReg.CreateKey("Veltra"));
  EXPECT_TRUE(vReg.KeyExists(HKEY_LOCAL_MACHINE, kVeltra));
  EXPECT_TRUE(vReg.DeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\T", "K"));
  EXPECT_FALSE(vReg.KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\T\\K"));
}

// A doubled backslash would leave an empty name in the path, and such a path is refused as a key.
TEST(FormaChave, BackslashOnlyWhenMissing) {
  EXPECT_EQ(TWindowsRegistryUtil::FormaChave("A\\B", "C"), "A\\B\\C");
  EXPECT_EQ(TWindowsRegistryUtil::FormaChave("A\\B\\", "C"), "A\\B\\C");
}

TEST_F(RegistryTest, EachFamilyReadsBackAsWritten) {
  vReg.WriteString("Veltra", "Texto", "Informática ção");
  // The variable is stored and read back as written; reading does not expand it.
  vReg.WriteExpandString("Veltra", "Expandido", "%HOME%/dados");
  vReg.WriteInteger("Veltra", "Inteiro", -123456);
  vReg.WriteBool("Veltra", "Falso", false);
  vReg.WriteFloat("Veltra", "Real", 3.141592653589793);
  vReg.WriteCurrency("Veltra", "Moeda", Currency(1234.5678));
  vReg.WriteDate("Veltra", "Data", 46000.0);
  // The whole part counts days and the fraction is the time: .75 is 18:00, and the 0.5 below is
  // noon.
  vReg.WriteDateTime("Veltra", "Momento", 46000.75);
  vReg.WriteTime("Veltra", "Hora", 0.5);
  vReg.WriteBinaryData("Veltra", "Bytes", std::vector<std::uint8_t>{0, 1, 255, 7});

  EXPECT_EQ(vReg.ReadString("Veltra", "Texto"), "Informática ção");
  EXPECT_EQ(vReg.ReadString("Veltra", "Expandido"), "%HOME%/dados");
  EXPECT_EQ(vReg.ReadInteger("Veltra", "Inteiro"), -123456);
  EXPECT_FALSE(vReg.ReadBool("Veltra", "Falso"));
  EXPECT_EQ(vReg.ReadFloat("Veltra", "Real"), 3.141592653589793);
  // The amount is held in ten-thousandths, so 1234.5678 is the integer 12345678 and no digit is
  // lost.
  EXPECT_EQ(vReg.ReadCurrency("Veltra", "Moeda").DecimosMilesimos(), 12345678);
  EXPECT_EQ(vReg.ReadDate("Veltra", "Data"), 46000.0);
  EXPECT_EQ(vReg.ReadDateTime("Veltra", "Momento"), 46000.75);
  EXPECT_EQ(vReg.ReadTime("Veltra", "Hora"), 0.5);
  EXPECT_EQ(vReg.ReadBinaryData("Veltra", "Bytes"), (std::vector<std::uint8_t>{0, 1, 255, 7}));
}

TEST_F(RegistryTest, AWriteReplacesThePreviousValueEvenOfAnotherType) {
  vReg.WriteString("Veltra", "Valor", "texto");
  // The type is replaced together with the value; if it had stayed text, the integer read would
  // raise.
  vReg.WriteInteger("Veltra", "Valor", 5);
  EXPECT_EQ(vReg.ReadInteger("Veltra", "Valor"), 5);
}

TEST_F(RegistryTest, MissingKeyOrValue) {
  EXPECT_FALSE(vReg.ValueExists("Veltra", "CaminhoBD"));
  EXPECT_FALSE(vReg.KeyExists("Veltra"));
  // A missing key and a missing value give different messages. The key is opened first, so its
  // error appears until CreateKey has run, and only then the one about the value.
  EXPECT_EQ(MensagemDe([&] { vReg.ReadInteger("Veltra", "CaminhoBD"); }),
            "A chave \"SOFTWARE\\Corvane Informatica\\Veltra\" não pôde ser aberta.");

  ASSERT_TRUE(vReg.CreateKey("Veltra"));
  EXPECT_TRUE(vReg.KeyExists("Veltra"));
  EXPECT_FALSE(vReg.ValueExists("Veltra", "CaminhoBD"));
  EXPECT_EQ(MensagemDe([&] { vReg.ReadString("Veltra", "CaminhoBD"); }),
            "O valor \"CaminhoBD\" não existe na chave \"SOFTWARE\\Corvane Informatica\\Veltra\".");
}

TEST_F(RegistryTest, DeleteValueOnAMissingKeyCreatesTheKeyEmpty) {
  // Answers true although neither the key nor the value existed.
  EXPECT_TRUE(vReg.DeleteValue("Nova", "Qualquer"));
  EXPECT_TRUE(vReg.KeyExists("Nova"));

  vReg.WriteString("Nova", "Nome", "x");
  EXPECT_TRUE(vReg.DeleteValue("Nova", "Nome"));
  EXPECT_FALSE(vReg.ValueExists("Nova", "Nome"));
}

TEST_F(RegistryTest, BoolAndIntegerShareTheSameType) {
  vReg.WriteBool("Veltra", "Ativo", true);
  // true is stored as the integer 1, and on reading any other non-zero integer, such as 7, is true
  // as well.
  EXPECT_EQ(vReg.ReadInteger("Veltra", "Ativo"), 1);
  vReg.WriteInteger("Veltra", "Sete", 7);
  EXPECT_TRUE(vReg.ReadBool("Veltra", "Sete"));
}

TEST_F(RegistryTest, EmptyBinaryReadAsAnEmptyVector) {
  vReg.WriteBinaryData("Veltra", "Vazio", std::vector<std::uint8_t>{});
  // An empty value that exists reads as an empty vector; it is not treated as missing.
  EXPECT_TRUE(vReg.ReadBinaryData("Veltra", "Vazio").empty());
}

// One read that asks for a type other than the stored one; `le` discards the result, since only
// the error matters.
struct CasoTipoErrado {
  const char* nome;
  std::function<void(TWindowsRegistryUtil&)> le;
};

void PrintTo(const CasoTipoErrado& caso, std::ostream* saida) { *saida << caso.nome; }

class WrongTypeTest : public RegistryTest, public ::testing::WithParamInterface<CasoTipoErrado> {};

TEST_P(WrongTypeTest, ReadingAsAnotherFamilyRaisesAClearError) {
  // All three values are written first, so the key and the value are found and only the type can
  // be at fault. "Curto" has three bytes, too few for a float or a currency.
  vReg.WriteString("Veltra", "Texto", "abc");
  vReg.WriteInteger("Veltra", "Inteiro", 1);
  vReg.WriteBinaryData("Veltra", "Curto", std::vector<std::uint8_t>{1, 2, 3});
  try {
    GetParam().le(vReg);
    FAIL() << "nada lançado";
  } catch (const ERegistryException& erro) {
    EXPECT_NE(std::string(erro.what()).find("Tipo de dado inválido"), std::string::npos) << erro.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, WrongTypeTest,
    ::testing::Values(CasoTipoErrado{"IntegerFromText", [](auto& r) { r.ReadInteger("Veltra", "Texto"); }},
                      CasoTipoErrado{"BoolFromText", [](auto& r) { r.ReadBool("Veltra", "Texto"); }},
                      CasoTipoErrado{"TextFromInteger", [](auto& r) { r.ReadString("Veltra", "Inteiro"); }},
                      CasoTipoErrado{"FloatFromInteger", [](auto& r) { r.ReadFloat("Veltra", "Inteiro"); }},
                      CasoTipoErrado{"FloatFromThreeBytes", [](auto& r) { r.ReadFloat("Veltra", "Curto"); }},
                      CasoTipoErrado{"CurrencyFromThreeBytes", [](auto& r) { r.ReadCurrency("Veltra", "Curto"); }},
                      CasoTipoErrado{"DateFromText", [](auto& r) { r.ReadDateTime("Veltra", "Texto"); }},
                      CasoTipoErrado{"BinaryFromText", [](auto& r) { r.ReadBinaryData("Veltra", "Texto"); }}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(RegistryTest, KeysAndNamesIgnoreCase) {
  // Key and value name are both written in another letter case than they are read in.
  vReg.WriteString({HKEY_LOCAL_MACHINE, "Software\\CORVANE informatica\\veltra"}, "caminhobd", "/dados/base.fdb");
  EXPECT_EQ(vReg.ReadString("Veltra", "CaminhoBD"), "/dados/base.fdb");
  vReg.WriteString("VELTRA", "CAMINHOBD", "/outra.fdb");
  // The second write has to replace the first value instead of adding one that differs only in
  // case.
  EXPECT_EQ(vReg.ReadString("veltra", "caminhoBD"), "/outra.fdb");
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeysAndLeavesSiblings) {
  vReg.WriteString("Veltra\\Filha\\Neta", "A", "1");
  vReg.WriteString("Veltra", "B", "2");
  // "Veltra2" and "VeltraX" begin with the deleted name but are not below it, so a delete that
  // compared only the start of the path would remove them too.
  vReg.WriteString("Veltra2", "C", "3");
  vReg.WriteString("VeltraX\\Y", "D", "4");

  EXPECT_TRUE(vReg.DeleteKey("VELTRA"));
  EXPECT_FALSE(vReg.KeyExists("Veltra"));
  EXPECT_FALSE(vReg.KeyExists("Veltra\\Filha\\Neta"));
  EXPECT_FALSE(vReg.ValueExists("Veltra\\Filha\\Neta", "A"));
  EXPECT_EQ(vReg.ReadString("Veltra2", "C"), "3");
  EXPECT_EQ(vReg.ReadString("VeltraX\\Y", "D"), "4");
  // The key is already gone, so the second delete answers false.
  EXPECT_FALSE(vReg.DeleteKey("Veltra"));

  // The key comes back empty when written again.
  vReg.CreateKey("Veltra");
  EXPECT_FALSE(vReg.ValueExists("Veltra\\Filha\\Neta", "A"));
}

TEST_F(RegistryTest, AWriteCreatesTheParents) {
  vReg.WriteInteger({HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B\\C"}, "N", 1);
  EXPECT_TRUE(vReg.KeyExists({HKEY_LOCAL_MACHINE, "SOFTWARE\\A"}));
  EXPECT_TRUE(vReg.KeyExists({HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B"}));
  // The parents of a written key are created, but nothing below it.
  EXPECT_FALSE(vReg.KeyExists({HKEY_LOCAL_MACHINE, "SOFTWARE\\A\\B\\C\\D"}));
}

TEST_F(RegistryTest, MachineAndUserAreSeparateTrees) {
  vReg.WriteString({HKEY_CURRENT_USER, "SOFTWARE\\Corvane Informatica"}, "Quem", "usuario");
  vReg.WriteString({HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane Informatica"}, "Quem", "maquina");
  EXPECT_EQ(vReg.ReadString({HKEY_CURRENT_USER, "SOFTWARE\\Corvane Informatica"}, "Quem"), "usuario");
  EXPECT_EQ(vReg.ReadString({}, "Quem"), "maquina");
  // Deletes the user's whole SOFTWARE tree; the same path under the machine's root must keep its
  // value.
  EXPECT_TRUE(vReg.DeleteKey({HKEY_CURRENT_USER, "SOFTWARE"}));
  EXPECT_EQ(vReg.ReadString({}, "Quem"), "maquina");
}

TEST_F(RegistryTest, PathWithAnEmptyNameIsNoKey) {
  // The path holds two backslashes in a row, hence an empty name between them. CreateKey reports
  // this by answering false, while a write raises an error that quotes the path.
  EXPECT_FALSE(vReg.CreateKey({HKEY_LOCAL_MACHINE, "SOFTWARE\\\\X"}));
  EXPECT_NE(MensagemDe([&] {
              vReg.WriteString({HKEY_LOCAL_MACHINE, "SOFTWARE\\\\X"}, "N", "v");
            }).find("A chave \"SOFTWARE\\\\X\" não pôde ser criada/aberta."),
            std::string::npos);
}

TEST_F(RegistryTest, DamagedFileGivesAClearErrorWithoutBreaking) {
  std::string lixo(8192, '\0');
  // A repeatable pattern with values from 0 to 250, starting 0, 138, so the file does not begin as
  // a valid store would.
  for (std::size_t i = 0; i < lixo.size(); ++i) lixo[i] = static_cast<char>((i * 7919) % 251);
  WriteWholeFile(vPasta.path() / "registro.db", lixo);

  const std::string leitura = MensagemDe([&] { vReg.ReadString("Veltra", "CaminhoBD"); });
  EXPECT_NE(leitura.find("A chave \"SOFTWARE\\Corvane Informatica\\Veltra\" não pôde ser aberta."), std::string::npos);
  // The message also names the file, so whoever reads it knows which one is damaged.
  EXPECT_NE(leitura.find("registro.db"), std::string::npos) << leitura;

  const std::string escrita = MensagemDe([&] { vReg.WriteString("Veltra", "CaminhoBD", "x"); });
  EXPECT_NE(escrita.find("não pôde ser criada/aberta."), std::string::npos) << escrita;
  // Queries, creation and deletion answer false on a damaged file; only reading and writing a
  // value raise.
  EXPECT_FALSE(vReg.KeyExists("Veltra"));
  EXPECT_FALSE(vReg.ValueExists("Veltra", "CaminhoBD"));
  EXPECT_FALSE(vReg.CreateKey("Veltra"));
  EXPECT_FALSE(vReg.DeleteValue("Veltra", "CaminhoBD"));
  EXPECT_FALSE(vReg.DeleteKey("Veltra"));
  // None of the calls may repair, replace or empty the damaged file.
  EXPECT_EQ(ReadWholeFile(vPasta.path() / "registro.db"), lixo);
}

// Two child processes write 1000 values each to the same store, and the parent checks them all
// once both have ended.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValores = 1000;
  std::vector<pid_t> filhos;
  for (int processo = 0; processo < 2; ++processo) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A failed assertion in a child would not reach the parent's test result, so failures are
      // counted and reported through the exit code.
      int falhas = 0;
      for (int i = 0; i < kValores; ++i) {
        try {
          TWindowsRegistryUtil::get().WriteInteger("Carga\\P" + std::to_string(processo), "V" + std::to_string(i),
                                                   processo * kValores + i);
        } catch (...) {
          ++falhas;
        }
      }
      // Ends the child at once: returning would run the rest of the tests a second time, and a
      // normal exit could write out buffers inherited from the parent.
      _exit(falhas == 0 ? 0 : 1);
    }
    filhos.push_back(pid);
  }
  // Both children must have ended before the values are read. A child killed by a signal fails the
  // check as well as one that exits with 1.
  for (const pid_t pid : filhos) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Each value tells who wrote it: V5 is 5 under P0 and 1005 under P1. A lost write raises on
  // reading, and a mixed-up one shows another number.
  for (int processo = 0; processo < 2; ++processo)
    for (int i = 0; i < kValores; ++i)
      ASSERT_EQ(vReg.ReadInteger("Carga\\P" + std::to_string(processo), "V" + std::to_string(i)),
                processo * kValores + i);
}

TEST(RegistryDefaultFile, FolderFromTheVariableOrTheSystemFolders) {
  {
    // The inner block limits the folder's lifetime, so the checks after it see the default
    // locations.
    PastaRegistro pasta;
    EXPECT_EQ(platform::RegistryStore::DefaultFile(HKEY_LOCAL_MACHINE), pasta.path() / "registro.db");
    // In a shared folder the two roots need different file names, or they would use the same file.
    EXPECT_EQ(platform::RegistryStore::DefaultFile(HKEY_CURRENT_USER), pasta.path() / "registro-usuario.db");
  }
  EXPECT_EQ(platform::RegistryStore::DefaultFile(HKEY_LOCAL_MACHINE), "/var/lib/veltra/registro.db");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv; afterwards `xdg` only
  // tells whether the variable was set.
  const std::string xdgAntes = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/home/operador/.config", 1);
  EXPECT_EQ(platform::RegistryStore::DefaultFile(HKEY_CURRENT_USER), "/home/operador/.config/veltra/registro.db");
  if (xdg) {
    setenv("XDG_CONFIG_HOME", xdgAntes.c_str(), 1);
  } else {
    // A variable that was not set is removed again, since leaving it empty would not be the same
    // state for later tests.
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
