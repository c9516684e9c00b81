#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EsperaAte.h"
#include "LinhasDoLog.h"
#include "PastaAcentuada.h"
#include "platform/Platform.Commands.h"
#include "platform/Platform.Processes.h"
#include "platform/Platform.Services.h"
#include "platform/Platform.Paths.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kServico = "VeltraNFCeStarter";

// A command's exit code and what it wrote on both streams.
struct Resultado {
  int codigo = -1;
  std::string saida;
};

// Runs a command line the way the system runs one and waits for it, a minute at most.
Resultado Executa(const std::string& comando) {
  platform::OutputPipe tubo;
  if (!tubo.Valid()) return {-1, "sem tubo para a saída"};
  const platform::SpawnResult filho =
      platform::SpawnCommandLine(comando, {platform::ChildOutput::ToDescriptor, tubo.WriteDescriptor()});
  if (filho.pid <= 0) return {-1, comando + ": não iniciou, erro " + std::to_string(filho.error)};
  tubo.CloseWriteEnd();
  Resultado resultado;
  bool fechado = false;
  const auto prazo = std::chrono::steady_clock::now() + 60s;
  while (!fechado && std::chrono::steady_clock::now() < prazo) resultado.saida += tubo.Read(4096, 1000, fechado);
  if (!fechado) platform::KillChildGroup(filho.pid);
  resultado.codigo = platform::ReapChild(filho.pid);
  return resultado;
}

std::string Aspas(const std::filesystem::path& caminho) { return "\"" + platform::Utf8FromPath(caminho) + "\""; }

// The values of a registry key as `reg query` shows them: name -> "TYPE value".
std::map<std::string, std::string> ValoresDaChave(const std::string& saidaReg) {
  std::map<std::string, std::string> valores;
  std::istringstream linhas(saidaReg);
  for (std::string linha; std::getline(linhas, linha);) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.starts_with("    ")) continue;
    const std::string corpo = linha.substr(4);
    const auto fimNome = corpo.find("    ");
    if (fimNome == std::string::npos) continue;
    const auto inicioTipo = corpo.find_first_not_of(' ', fimNome);
    valores[corpo.substr(0, fimNome)] = corpo.substr(inicioTipo);
  }
  return valores;
}

// Kindler in a folder of its own, and the service manager of the suite's Wine prefix. A test
// that fails midway still leaves the prefix without the service and without running issuers.
class KindlerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(KINDLER_EXE, kindler_);
    ASSERT_EQ(platform::QueryServiceState(kServico), platform::ServiceState::NotInstalled)
        << "um teste anterior deixou o serviço instalado";
  }

  void TearDown() override {
    WriteWholeFile(pasta_ / "fiscald-fim.txt", "");
    EXPECT_TRUE(EsperaAte([] { return platform::CountProcessesNamed("fiscald.exe") == 0; }, 60s));
    if (platform::QueryServiceState(kServico) != platform::ServiceState::NotInstalled) {
      Executa(Aspas(kindler_) + " -uninstall -silent");
      EXPECT_TRUE(
          EsperaAte([] { return platform::QueryServiceState(kServico) == platform::ServiceState::NotInstalled; }, 30s));
    }
  }

  Resultado Kindler(const std::string& argumentos) { return Executa(Aspas(kindler_) + " " + argumentos); }

  void PoeEmissor() { std::filesystem::copy_file(EMISSOR_TESTEMUNHA_EXE, pasta_ / "fiscald.exe"); }

  // Kindler's own lines of its daily logs, whatever the day.
  std::vector<LinhaDoLog> LinhasDoKindler() const {
    std::vector<LinhaDoLog> linhas;
    std::error_code erro;
    for (const auto& arquivo : std::filesystem::directory_iterator(pasta_ / "log", erro)) {
      if (!platform::Utf8FromPath(arquivo.path().filename()).starts_with("LogKindler")) continue;
      for (LinhaDoLog& linha : LinhasDoLog(ReadWholeFile(arquivo.path())))
        if (linha.Remetente == "TVeltraNFCeStarter") linhas.push_back(std::move(linha));
    }
    return linhas;
  }

  // Starts the service as an administrator would, then waits until the service manager shows it
  // stopped again and Kindler's log holds `linhas` lines in all.
  void IniciaEEsperaParar(std::size_t linhas) {
    const Resultado inicio = Executa(std::string("sc start ") + kServico);
    ASSERT_EQ(inicio.codigo, 0) << inicio.saida;
    ASSERT_TRUE(EsperaAte(
        [&] { return Executa(std::string("sc query ") + kServico).saida.find("STOPPED") != std::string::npos; }, 60s))
        << Executa(std::string("sc query ") + kServico).saida;
    ASSERT_TRUE(EsperaAte([&] { return LinhasDoKindler().size() >= linhas; }, 30s));
    EXPECT_EQ(LinhasDoKindler().size(), linhas);
  }

  std::string Inicios() const { return ReadWholeFile(pasta_ / "fiscald-inicios.txt"); }

  // Where shops keep it: a folder whose name has accents and blanks.
  const PastaAcentuada pasta_;
  const std::filesystem::path kindler_ = pasta_ / "Kindler.exe";
};

struct CasoInstalacao {
  std::string nome;
  std::string argumentos;
  std::string banco;        // the database's service, made beforehand; empty: none is
  std::string dependencia;  // as the service manager records it
  bool silencioso;
  std::string conta;  // as the service manager records it
};

void PrintTo(const CasoInstalacao& caso, std::ostream* saida) { *saida << caso.argumentos; }

class KindlerInstallationTest : public KindlerServiceTest, public ::testing::WithParamInterface<CasoInstalacao> {};

// A database service of the test's own in the suite's prefix, never started, removed at the end.
class ServicoDeBanco {
 public:
  explicit ServicoDeBanco(std::string nome) : vNome(std::move(nome)) {
    if (vNome.empty()) return;
    const Resultado criado = Executa("sc create " + vNome + " binPath= C:\\windows\\system32\\cmd.exe");
    EXPECT_EQ(criado.codigo, 0) << criado.saida;
  }
  ~ServicoDeBanco() {
    if (!vNome.empty()) Executa("sc delete " + vNome);
  }
  ServicoDeBanco(const ServicoDeBanco&) = delete;
  ServicoDeBanco& operator=(const ServicoDeBanco&) = delete;

 private:
  std::string vNome;
};

// "REG_MULTI_SZ    a\0b" as `reg query` shows it, without its type; empty when the value is missing.
std::string ListaDaChave(const std::map<std::string, std::string>& valores, const std::string& nome) {
  const auto valor = valores.find(nome);
  if (valor == valores.end()) return {};
  const auto inicio = valor->second.find_first_of(' ');
  if (inicio == std::string::npos) return {};
  const auto texto = valor->second.find_first_not_of(' ', inicio);
  return texto == std::string::npos ? std::string() : valor->second.substr(texto);
}

TEST_P(KindlerInstallationTest, RegistersTheServiceWithItsDefinitionAndRemovesIt) {
  const CasoInstalacao& caso = GetParam();
  const ServicoDeBanco banco(caso.banco);
  const Resultado instalacao = Kindler(caso.argumentos);
  ASSERT_EQ(instalacao.codigo, 0) << instalacao.saida;
  EXPECT_EQ(instalacao.saida.find("instalado:") != std::string::npos, !caso.silencioso) << instalacao.saida;
  // Without the database's service, the service could never start: it goes in without it, and
  // Kindler says so even when asked to be silent.
  EXPECT_EQ(instalacao.saida.find("sem depender dele") != std::string::npos, caso.banco.empty()) << instalacao.saida;

  const Resultado chave = Executa(std::string("reg query HKLM\\SYSTEM\\CurrentControlSet\\Services\\") + kServico);
  ASSERT_EQ(chave.codigo, 0) << chave.saida;
  const auto valores = ValoresDaChave(chave.saida);
  EXPECT_EQ(valores.at("DisplayName"), "REG_SZ    Veltra NFC-e Starter");
  EXPECT_EQ(ListaDaChave(valores, "DependOnService"), caso.dependencia);
  EXPECT_EQ(valores.at("Start"), "REG_DWORD    0x2");  // automatic
  EXPECT_EQ(valores.at("Type"), "REG_DWORD    0x10");  // a process of its own, not interactive
  EXPECT_EQ(valores.at("ObjectName"), "REG_SZ    " + caso.conta);
  // Only a named account's privileges are narrowed. Wine's service manager keeps no privilege
  // lists: there the value never appears, which a real Windows shows.
  const auto privilegios = valores.find("RequiredPrivileges");
  if (caso.conta == "LocalSystem") {
    EXPECT_EQ(privilegios, valores.end());
  } else if (privilegios != valores.end()) {
    EXPECT_EQ(privilegios->second, "REG_MULTI_SZ    SeChangeNotifyPrivilege");
  }
  EXPECT_NE(valores.at("ImagePath").find(platform::Utf8FromPath(kindler_)), std::string::npos)
      << valores.at("ImagePath");
  EXPECT_NE(Executa(std::string("sc query ") + kServico).saida.find("STOPPED"), std::string::npos);

  const Resultado deNovo = Kindler("-install");
  EXPECT_NE(deNovo.codigo, 0) << deNovo.saida;

  const Resultado remocao = Kindler("-uninstall");
  ASSERT_EQ(remocao.codigo, 0) << remocao.saida;
  EXPECT_NE(remocao.saida.find("removido"), std::string::npos) << remocao.saida;
  EXPECT_NE(Executa(std::string("sc query ") + kServico).codigo, 0);
  EXPECT_EQ(platform::QueryServiceState(kServico), platform::ServiceState::NotInstalled);
  const Resultado outraRemocao = Kindler("-uninstall");
  EXPECT_NE(outraRemocao.codigo, 0);
  // Only the plain letters: our programs write UTF-8, and a pipe is read in the console's code page.
  EXPECT_NE(outraRemocao.saida.find(" instalado."), std::string::npos) << outraRemocao.saida;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KindlerInstallationTest,
    ::testing::Values(CasoInstalacao{"Default", "-install", "postgresql-9.4", "postgresql-9.4", false, "LocalSystem"},
                      CasoInstalacao{"OtherDatabaseSilently", "/INSTALL /SILENT -database=MSSQL$LOJA", "MSSQL$LOJA",
                                     "MSSQL$LOJA", true, "LocalSystem"},
                      CasoInstalacao{"ServiceAccount", "/INSTALL /SILENT \"-user=NT AUTHORITY\\LocalService\"",
                                     "postgresql-9.4", "postgresql-9.4", true, "NT AUTHORITY\\LocalService"},
                      CasoInstalacao{"DatabaseNotInstalled", "-install -silent -database=postgresql-x64-15", "", "",
                                     true, "LocalSystem"}),
    [](const ::testing::TestParamInfo<CasoInstalacao>& caso) { return caso.param.nome; });

TEST_F(KindlerServiceTest, StartsTheIssuerHiddenFromItsFolderAndStopsByItself) {
  PoeEmissor();
  ASSERT_EQ(Kindler("-install -silent").codigo, 0);

  IniciaEEsperaParar(2);
  const std::vector<LinhaDoLog> linhas = LinhasDoKindler();
  ASSERT_EQ(linhas.size(), 2u);
  for (const LinhaDoLog& linha : linhas) {
    EXPECT_EQ(linha.Nivel, "INFO");
    EXPECT_EQ(linha.Versao, "");
  }
  EXPECT_EQ(linhas[0].Texto, "Executando API: " + platform::Utf8FromPath(pasta_ / "fiscald.exe"));
  const std::string kRetorno = "Enviado comando ShellExecute para o Windows. Retorno: ";
  ASSERT_TRUE(linhas[1].Texto.starts_with(kRetorno)) << linhas[1].Texto;
  EXPECT_GT(std::stoi(linhas[1].Texto.substr(kRetorno.size())), 32);
  ASSERT_TRUE(EsperaAte([&] { return Inicios() == "oculta\n"; }, 30s)) << Inicios();
  // The service has ended; the issuer it started keeps running.
  EXPECT_EQ(platform::CountProcessesNamed("fiscald.exe"), 1);

  // Kindler counts no processes: a second start starts a second issuer.
  IniciaEEsperaParar(4);
  ASSERT_TRUE(EsperaAte([&] { return Inicios() == "oculta\noculta\n"; }, 30s)) << Inicios();
  EXPECT_EQ(platform::CountProcessesNamed("fiscald.exe"), 2);

  ASSERT_EQ(Kindler("-uninstall -silent").codigo, 0);
}

TEST_F(KindlerServiceTest, WithoutTheIssuerLogsTheShellsCodeAndStopsTheSameWay) {
  ASSERT_EQ(Kindler("-install -silent").codigo, 0);

  IniciaEEsperaParar(2);
  const std::vector<LinhaDoLog> linhas = LinhasDoKindler();
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].Texto, "Executando API: " + platform::Utf8FromPath(pasta_ / "fiscald.exe"));
  EXPECT_EQ(linhas[1].Nivel, "INFO");
  EXPECT_EQ(linhas[1].Texto, "Enviado comando ShellExecute para o Windows. Retorno: 2");
  EXPECT_EQ(platform::CountProcessesNamed("fiscald.exe"), 0);
}

}  // namespace
