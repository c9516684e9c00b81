#include <chrono>

#include "AtualizacaoTeste.h"
#include "ProcessoFilho.h"
#include "ZipTeste.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

void GravaComData(const fs::path& arquivo, const std::string& conteudo, std::time_t data) {
  WriteWholeFile(arquivo, conteudo);
  platform::SetFileModificationTime(arquivo, std::chrono::system_clock::from_time_t(data));
}

class InstalacaoTeste : public AtualizacaoTeste {
 protected:
  InstalacaoTeste() {
    fs::create_directories(VersoesN());
    GravaComData(Instalado(), "versao instalada", kMomentoDoPacote);
    fs::permissions(Instalado(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  fs::path Instalado() const { return pasta / "fiscald.exe"; }
  fs::path Novo() const { return VersoesN() / "fiscald.exe"; }
  fs::path Backup() const { return pasta / "VERSOES_OLD" / "OLD-fiscald.exe"; }
  std::string Versoes() const { return pasta.path().string() + "/\\VERSOES_N"; }

  void MarcaResultados() {
    Servico().SetTemNovaVersaoDisponivel(true);
    Servico().SetTemNovaVersaoBaixada(true);
    Servico().SetNovaVersaoBaixadaProntaParaAtualizacao(true);
  }
  void EsperaResultadosLimpos() {
    EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
    EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
    EXPECT_FALSE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  }
};

TEST_F(InstalacaoTeste, SameDateAtTwoSecondResolutionIsNotNewerAndNothingIsInstalled) {
  GravaComData(Novo(), "versao nova", kMomentoDoPacote + 1);
  MarcaResultados();

  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada(Instalado().string(), Versoes()));
  EXPECT_FALSE(Servico().AtualizaVersaoLocalBaixada(Instalado().string(), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_TRUE(fs::exists(Novo()));
  EXPECT_EQ(Conta("DEBUG", "Resultado da comparação de datas dos executáveis: O executável local é mais novo do que "
                           "o executável baixado. Executável local já está atualizado."),
            2);
  EXPECT_EQ(Conta("DEBUG", "Processo de atualização não será realizado."), 1);
  EsperaResultadosLimpos();
}

TEST_F(InstalacaoTeste, NewerCopyInstalledWithBackupPermissionsAndItsOwnDate) {
  GravaComData(Novo(), "versao nova", kMomentoDoPacote + 2);
  fs::permissions(Novo(), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(Backup().parent_path());
  WriteWholeFile(Backup(), "backup de outra vez");
  MarcaResultados();

  EXPECT_TRUE(Servico().AtualizaVersaoLocalBaixada(Instalado().string(), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  EXPECT_EQ(fs::status(Instalado()).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(std::chrono::system_clock::to_time_t(*platform::FileModificationTime(Instalado())), kMomentoDoPacote + 2);
  EXPECT_EQ(ReadWholeFile(Backup()), "versao instalada");
  EXPECT_FALSE(fs::exists(Novo()));
  for (const auto& item : fs::directory_iterator(pasta.path()))
    EXPECT_FALSE(item.path().filename().string().starts_with(".")) << "temporary file left: " << item.path();
  EXPECT_EQ(Servico().CaminhoPastaLocal(), pasta.path().string() + "/");
  const auto debug = Linhas("DEBUG");
  EXPECT_NE(std::find(debug.begin(), debug.end(), "Realizando atualização..."), debug.end());
  EXPECT_EQ(debug.back(), "Atualização concluída.");
  EXPECT_TRUE(Linhas("ERRO").empty());
  EsperaResultadosLimpos();
}

TEST_F(InstalacaoTeste, FailedCopyMovesTheBackupBackWithOneErrorLine) {
  // A folder where the new executable should be: it is "newer", and copying it fails.
  fs::create_directories(Novo());
  platform::SetFileModificationTime(Novo(), std::chrono::system_clock::from_time_t(kMomentoDoPacote + 60));

  EXPECT_FALSE(Servico().AtualizaVersaoLocalBaixada(Instalado().string(), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_EQ(fs::status(Instalado()).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_FALSE(fs::exists(Backup()));
  EXPECT_TRUE(fs::exists(Novo()));
  const auto erros = Linhas("ERRO");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Falha ao copiar o executável baixado ")) << erros[0];
  EXPECT_EQ(Conta("DEBUG", "Atualização concluída."), 0);
}

TEST_F(InstalacaoTeste, RunningExecutableIsReplacedWhileItKeepsRunning) {
  fs::copy_file("/bin/sleep", Instalado(), fs::copy_options::overwrite_existing);
  platform::SetFileModificationTime(Instalado(), std::chrono::system_clock::from_time_t(kMomentoDoPacote));
  ProcessoFilho rodando(Instalado(), {"30"});
  GravaComData(Novo(), "versao nova", kMomentoDoPacote + 10);

  EXPECT_TRUE(Servico().AtualizaVersaoLocalBaixada(Instalado().string(), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  EXPECT_EQ(ReadWholeFile(Backup()), ReadWholeFile("/bin/sleep"));
  EXPECT_TRUE(rodando.Rodando());
}

TEST_F(InstalacaoTeste, BlankPathIsAnErrorLineAndLeavesTheFolderAlone) {
  Servico().SetCaminhoPastaLocal("/pasta/anterior/");
  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada("   ", Versoes()));
  EXPECT_EQ(Linhas("ERRO"), std::vector<std::string>{"Caminho do executável local não informado."});
  EXPECT_EQ(Servico().CaminhoPastaLocal(), "/pasta/anterior/");
}

TEST_F(InstalacaoTeste, MissingInstalledExecutableRaisesAfterClearingTheFlags) {
  GravaComData(Novo(), "versao nova", kMomentoDoPacote + 10);
  fs::remove(Instalado());
  MarcaResultados();
  EXPECT_THROW(Servico().AtualizaVersaoLocalBaixada(Instalado().string(), Versoes()), Exception);
  EsperaResultadosLimpos();
  EXPECT_TRUE(fs::exists(Novo()));
}

TEST_F(InstalacaoTeste, NoDownloadedCopyIsNotNewer) {
  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada(Instalado().string(), Versoes()));
  EXPECT_EQ(Conta("DEBUG", "Executável baixado: " + VersoesN().string() + "/fiscald.exe. Não foi encontrado."), 1);
}

}  // namespace
