/*
 * Checks where a connection takes its path, user name and password from: Caminho.ini, Caminho.dir,
 * the registry, Veltra.ini and the built-in defaults. Each entry of a table prepares the program
 * folder or the registry; one test body then opens a connection, compares its parameters and reads
 * the log to see which sources were used. The path and the credentials may come from different
 * sources, so the cases combine them. The last tests cover writing the registry entry and sources
 * that exist but cannot be read. Throughout, no password may reach the log, plain or scrambled.
 */
#include <functional>
#include <string>
#include <vector>

#include "ConexaoTest.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Paths.h"

namespace {

// Each source has a user name and password of its own, so a value taken from the wrong one shows
// in the comparison.
constexpr const char* kUsuarioNF = "usuario_nf";
constexpr const char* kSenhaNF = "sênha-nf";
constexpr const char* kUsuarioEstoque = "usuario_estoque";
constexpr const char* kSenhaEstoque = "senha-estoque";
constexpr const char* kUsuarioVeltra = "usuario_veltra";
constexpr const char* kSenhaVeltra = "senha-veltra-ç";
constexpr const char* kUsuarioRegistro = "usuario_registro";
constexpr const char* kSenhaRegistro = "senha-registro";

// The target length counts characters, not bytes: "sênha-nf" has 8 characters but 9 bytes in
// UTF-8, and a larger length would add padding to the scrambled text.
std::string Emb(const std::string& texto) {
  return TCriptografia::get().encriptaString(texto, static_cast<int>(Utf8Length(texto)));
}

// Holds references only, so it must not outlive the folder and the path it was built from; the
// test uses it just for the call to `prepara`.
struct Fixture {
  const std::filesystem::path& pasta;
  const std::string& banco;
};

// One arrangement of sources and its outcome. `usuario` and `senha` are the plain values expected
// on the connection, although the sources store them scrambled. `linhasEsperadas` must all be in
// the log and `linhasAusentes` must not.
struct CasoFontes {
  const char* nome;
  std::function<void(const Fixture&)> prepara;
  bool temBanco;  // false: no source applies and no connection is made
  std::string usuario;
  std::string senha;
  std::vector<std::string> linhasEsperadas;
  std::vector<std::string> linhasAusentes;
};

// The log lines that tell which source was read; `Casos` copies them, so they are defined before
// it is first called.
const std::string kViaIni = "Carregando parâmetros de conexão via Caminho.ini";
const std::string kViaDir = "Carregando parâmetros de conexão via Caminho.dir";
const std::string kViaRegistro = "Carregando parâmetros de conexão via Registro do Windows";
const std::string kViaVeltraIni = "Carregando parâmetros de conexão via Veltra.ini";

// Supplies credentials but no path, so it only has an effect beside a source that names the
// database.
void VeltraIni(const Fixture& f) {
  WriteWholeFile(f.pasta / "Veltra.ini",
                 "[Conexao]\nUsuario=" + Emb(kUsuarioVeltra) + "\nSenha=" + Emb(kSenhaVeltra) + "\n");
}

// Built on the first call and kept, so the reference returned stays valid for the whole run.
const std::vector<CasoFontes>& Casos() {
  static const std::vector<CasoFontes> casos = {
      {"CaminhoIniWinsOverCaminhoDir",
       [](const Fixture& f) {
         // The two /nao/usar.fdb entries are decoys: taking the path from the other section or
         // from Caminho.dir would give a different database.
         WriteWholeFile(f.pasta / "Caminho.ini", "[DATABASENF]\nCaminho=" + f.banco + "\nUsuario=" + Emb(kUsuarioNF) +
                                                     "\nSenha=" + Emb(kSenhaNF) +
                                                     "\n[DATABASEESTOQUE]\nCaminho=/nao/usar.fdb\n");
         WriteWholeFile(f.pasta / "Caminho.dir", "/nao/usar.fdb\n");
       },
       true,
       kUsuarioNF,
       kSenhaNF,
       {kViaIni},
       {kViaDir, kViaVeltraIni}},
      {"EmptyNFSectionUsesEstoque",
       [](const Fixture& f) {
         // The first section is present but empty, and so the path and the credentials come from
         // the second.
         WriteWholeFile(f.pasta / "Caminho.ini", "[DATABASENF]\n[DATABASEESTOQUE]\nCaminho=" + f.banco + "\nUsuario=" +
                                                     Emb(kUsuarioEstoque) + "\nSenha=" + Emb(kSenhaEstoque) + "\n");
       },
       true,
       kUsuarioEstoque,
       kSenhaEstoque,
       {kViaIni},
       {}},
      {"NFSectionWithOnlyThePathOpensWithTheDefaults",
       [](const Fixture& f) { WriteWholeFile(f.pasta / "Caminho.ini", "[DATABASENF]\nCaminho=" + f.banco + "\n"); },
       true,
       ConexaoTest::kUsuarioPadrao,
       ConexaoTest::kSenhaPadrao,
       {kViaIni},
       {kViaVeltraIni}},
      {"NFSectionWithOnlyThePathAndVeltraIni",
       [](const Fixture& f) {
         // Caminho.ini has no credentials here, so Veltra.ini fills them in; in the first case,
         // which has them, Veltra.ini's line is absent from the log.
         WriteWholeFile(f.pasta / "Caminho.ini", "[DATABASENF]\nCaminho=" + f.banco + "\n");
         VeltraIni(f);
       },
       true,
       kUsuarioVeltra,
       kSenhaVeltra,
       {kViaIni, kViaVeltraIni},
       {}},
      {"CaminhoDirWithVeltraIni",
       [](const Fixture& f) {
         // Only the first line is the path. Its CR LF must go and the second line be ignored, or
         // the Database parameter would differ from the path.
         WriteWholeFile(f.pasta / "Caminho.dir", f.banco + "\r\nsegunda linha\r\n");
         VeltraIni(f);
       },
       true,
       kUsuarioVeltra,
       kSenhaVeltra,
       {kViaDir, kViaVeltraIni},
       {kViaIni}},
      {"CaminhoDirAloneUsesTheDefaults",
       [](const Fixture& f) { WriteWholeFile(f.pasta / "Caminho.dir", f.banco + "\n"); },
       true,
       ConexaoTest::kUsuarioPadrao,
       ConexaoTest::kSenhaPadrao,
       {kViaDir},
       {kViaVeltraIni}},
      {"VeltraIniWithoutValuesGivesTheDefaults",
       [](const Fixture& f) {
         WriteWholeFile(f.pasta / "Caminho.dir", f.banco + "\n");
         // The file is read, as its log line shows, but an empty user name and an absent password
         // leave the defaults in force.
         WriteWholeFile(f.pasta / "Veltra.ini", "[Conexao]\nUsuario=\n");
       },
       true,
       ConexaoTest::kUsuarioPadrao,
       ConexaoTest::kSenhaPadrao,
       {kViaDir, kViaVeltraIni},
       {}},
      {"FullRegistryEntry",
       [](const Fixture& f) {
         // The path is stored plain and the user name and password scrambled, as in the files.
         auto& reg = TWindowsRegistryUtil::get();
         reg.WriteString("Veltra", "CaminhoBD", f.banco);
         reg.WriteString("Veltra", "UsuarioBD", Emb(kUsuarioRegistro));
         reg.WriteString("Veltra", "SenhaBD", Emb(kSenhaRegistro));
       },
       true,
       kUsuarioRegistro,
       kSenhaRegistro,
       {kViaRegistro},
       {kViaIni, kViaDir}},
      {"RegistryWithOnlyThePathUsesTheDefaults",
       [](const Fixture& f) { TWindowsRegistryUtil::get().WriteString("Veltra", "CaminhoBD", f.banco); },
       true,
       ConexaoTest::kUsuarioPadrao,
       ConexaoTest::kSenhaPadrao,
       {kViaRegistro},
       {}},
      {"RegistryWithThePathAndVeltraIni",
       [](const Fixture& f) {
         TWindowsRegistryUtil::get().WriteString("Veltra", "CaminhoBD", f.banco);
         VeltraIni(f);
       },
       true,
       kUsuarioVeltra,
       kSenhaVeltra,
       {kViaRegistro, kViaVeltraIni},
       {}},
      {"RegistryWithoutThePathIsNoSource",
       [](const Fixture&) {
         // Credentials without a path do not make a source: no connection results and the
         // registry's line is not logged.
         auto& reg = TWindowsRegistryUtil::get();
         reg.WriteString("Veltra", "UsuarioBD", Emb(kUsuarioRegistro));
         reg.WriteString("Veltra", "SenhaBD", Emb(kSenhaRegistro));
       },
       false,
       "",
       "",
       {},
       {kViaRegistro}},
      {"NoSource", [](const Fixture&) {}, false, "", "", {}, {kViaIni, kViaDir, kViaRegistro}},
  };
  return casos;
}

void PrintTo(const CasoFontes& caso, std::ostream* saida) { *saida << caso.nome; }

// ConexaoTest serves as the test class already, so only the parameter interface is added;
// TestWithParam would bring in a second ::testing::Test base.
class ParameterSourcesTest : public ConexaoTest, public ::testing::WithParamInterface<CasoFontes> {};

TEST_P(ParameterSourcesTest, ParametersComeFromTheFirstSourceThatApplies) {
  const CasoFontes& caso = GetParam();
  const std::string banco = vBanco.Arquivo();
  // The sources have to be in place before CreateConnection, which is the call that reads them.
  caso.prepara(Fixture{vPrograma.path(), banco});

  auto conexao = vConexao->CreateConnection();
  if (!caso.temBanco) {
    // Having no source is not an error: both connections are null and the path is empty.
    EXPECT_EQ(conexao, nullptr);
    EXPECT_EQ(vConexao->getConn(), nullptr);
    EXPECT_EQ(vConexao->CaminhoBD(), "");
  } else {
    ASSERT_NE(conexao, nullptr);
    EXPECT_TRUE(conexao->Connected());
    EXPECT_EQ(conexao->Param("Database"), banco);
    EXPECT_EQ(conexao->Param("User_Name"), caso.usuario);
    EXPECT_EQ(conexao->Param("Password"), caso.senha);
    EXPECT_EQ(vConexao->CaminhoBD(), banco);
  }

  const std::string log = Log();
  EXPECT_NE(log.find("] CarregaParametros"), std::string::npos) << log;
  EXPECT_NE(log.find("] Caminho atual: " + platform::Utf8FromPath(vPrograma.path())), std::string::npos) << log;
  for (const auto& linha : caso.linhasEsperadas) EXPECT_NE(log.find("] " + linha), std::string::npos) << linha;
  for (const auto& linha : caso.linhasAusentes) EXPECT_EQ(log.find(linha), std::string::npos) << linha;
  // Every password is looked for in each case, whichever source won, both plain and scrambled: a
  // scrambled one can be turned back.
  for (const std::string segredo : {kSenhaNF, kSenhaEstoque, kSenhaVeltra, kSenhaRegistro, kSenhaPadrao}) {
    EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
    EXPECT_EQ(log.find(Emb(segredo)), std::string::npos) << segredo;
  }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Folders, ParameterSourcesTest, ::testing::ValuesIn(Casos()),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ConexaoTest, UnreadableFileSaysItDidNotConnect) {
  // A directory of that name makes the source exist while reading it fails. The failure has to be
  // raised, not passed over as if the source were absent.
  std::filesystem::create_directory(vPrograma / "Caminho.dir");  // exists, but is no readable file
  try {
    vConexao->CreateConnection();
    FAIL() << "nada lançado";
  } catch (const Exception& erro) {
    EXPECT_EQ(std::string(erro.what()).rfind("Não foi possível conectar ao banco de dados. \r\n", 0), 0u)
        << erro.what();
  }
}

TEST_F(ConexaoTest, RegistryWrittenAndReadBack) {
  // Writes under a key other than the usual one; the path stays plain and the other two values are
  // scrambled.
  ASSERT_TRUE(vConexao->AtualizaOuInsereParametrosConexaoRegistroWindows("Filial", "/dados/filial.fdb", "operador",
                                                                         "sênha secreta"));
  EXPECT_EQ(vConexao->CaminhoBDRegistroWindows(), "/dados/filial.fdb");
  auto& reg = TWindowsRegistryUtil::get();
  EXPECT_EQ(reg.ReadString("Filial", "CaminhoBD"), "/dados/filial.fdb");
  EXPECT_EQ(reg.ReadString("Filial", "UsuarioBD"), Embaralha("operador"));
  EXPECT_EQ(reg.ReadString("Filial", "SenhaBD"), Embaralha("sênha secreta"));

  // A new object shares the log and the folder but none of the first one's loaded values, so its
  // path can only come from the registry.
  TConexao outra(vLog, platform::Utf8FromPath(vPrograma.path()), TImplantacao::Banco{kUsuarioPadrao, kSenhaPadrao},
                 vRelogio);
  ASSERT_TRUE(outra.VerificaParametrosConexaoRegistroWindows("Filial"));
  EXPECT_EQ(outra.CaminhoBDRegistroWindows(), "/dados/filial.fdb");

  // Empty user name and password keep what is stored.
  ASSERT_TRUE(vConexao->AtualizaOuInsereParametrosConexaoRegistroWindows("Filial", "/dados/nova.fdb", "", ""));
  EXPECT_EQ(reg.ReadString("Filial", "SenhaBD"), Embaralha("sênha secreta"));

  const std::string log = Log();
  EXPECT_NE(log.find("Atualizando ou Inserindo parâmetros de conexão no Registro do Windows para a chave: Filial"),
            std::string::npos);
  EXPECT_NE(log.find("Verificando parâmetros de conexão no Registro do Windows para a chave: Filial"),
            std::string::npos);
  EXPECT_EQ(log.find("sênha secreta"), std::string::npos);
  // The log may name the key, but not the password in either form.
  EXPECT_EQ(log.find(Embaralha("sênha secreta")), std::string::npos);
}

TEST_F(ConexaoTest, UnreadableRegistryGivesFalseWithoutBreaking) {
  // 4096 letters are no valid registry file. Unlike an unreadable Caminho.dir, a damaged registry
  // does not raise here: the calls answer false and the connection is null.
  WriteWholeFile(vRegistro.path() / "registro.db", std::string(4096, 'x'));
  EXPECT_FALSE(vConexao->VerificaParametrosConexaoRegistroWindows("Veltra"));
  EXPECT_FALSE(vConexao->AtualizaOuInsereParametrosConexaoRegistroWindows("Veltra", "/a.fdb", "u", "segredo-x"));
  EXPECT_EQ(vConexao->CreateConnection(), nullptr);
  EXPECT_EQ(Log().find("segredo-x"), std::string::npos);
}

}  // namespace
