/*
 * Checks the swap of the installed executable for a downloaded copy, and its rollback. GravaNovo
 * leaves a waiting copy with its verification record, TemNovaVersaoLocalBaixada compares dates,
 * AtualizaVersaoLocalBaixada keeps the installed file as a backup and puts the copy in its place,
 * and RestauraVersaoAnterior brings that backup back, so it needs an earlier install. A later date
 * is not enough: the record and the product's versions kept in VERSOES_OLD can still refuse the
 * copy. Outcomes are read from the files, the log and the service's results.
 */
#include "InstalacaoTeste.h"
#include "Versoes.Instaladas.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

TEST_F(InstallationTest, SameDateAtTwoSecondResolutionIsNotNewerAndNothingIsInstalled) {
  // One second later still counts as the same date; the next test uses two seconds, which is
  // enough to be newer.
  GravaNovo("versao nova", kMomentoDoPacote + 1);
  // Marks the results beforehand, so that the check at the end shows they were cleared by the
  // calls and were not simply empty from the start.
  MarcaResultados();

  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));
  EXPECT_FALSE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_TRUE(fs::exists(Novo()));
  // Two lines, one for each call: the update repeats the date comparison itself. The line after
  // it, about not updating, comes from the update alone.
  EXPECT_EQ(Conta("DEBUG",
                  "Resultado da comparação de datas dos executáveis: O executável local é mais novo do que "
                  "o executável baixado. Executável local já está atualizado."),
            2);
  EXPECT_EQ(Conta("DEBUG", "Processo de atualização não será realizado."), 1);
  EsperaResultadosLimpos();
}

TEST_F(InstallationTest, NewerCopyInstalledWithBackupAndItsOwnDate) {
  GravaNovo("versao nova", kMomentoDoPacote + 2);
  fs::create_directories(Backup().parent_path());
  // A backup left by an earlier update must give way to the version being replaced now, or a
  // rollback would go back too far.
  WriteWholeFile(Backup(), "backup de outra vez");
  MarcaResultados();

  EXPECT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  // The installed file carries the copy's date, not the moment of the swap; otherwise later date
  // comparisons would be made against the wrong time.
  EXPECT_EQ(std::chrono::system_clock::to_time_t(*platform::FileModificationTime(Instalado())), kMomentoDoPacote + 2);
  EXPECT_EQ(ReadWholeFile(Backup()), "versao instalada");
  EXPECT_FALSE(fs::exists(Novo()));
  // Temporary files of the swap have names starting with a dot, so one left beside the executable
  // is caught here.
  for (const auto& item : fs::directory_iterator(pasta.path()))
    EXPECT_FALSE(platform::Utf8FromPath(item.path().filename()).starts_with("."))
        << "temporary file left: " << item.path();
  // The update also records the executable's folder, with a trailing slash.
  EXPECT_EQ(Servico().CaminhoPastaLocal(), platform::Utf8FromPath(pasta.path()) + "/");
  const auto debug = Linhas("DEBUG");
  EXPECT_NE(std::find(debug.begin(), debug.end(), "Realizando atualização..."), debug.end());
  // The closing line must be the last debug line, after all the other steps have been logged.
  EXPECT_EQ(debug.back(), "Atualização concluída.");
  EXPECT_TRUE(Linhas("ERRO").empty());
  EsperaResultadosLimpos();
}

TEST_F(InstallationTest, FailedSwapLeavesTheInstalledFileWithOneErrorLineAndNoTemporary) {
  // A folder with content where the executable should be cannot be replaced by the new file.
  fs::remove(Instalado());
  fs::create_directories(Instalado() / "dentro");
  // Creating the inner folder gave this one the current date. Setting it back keeps the copy newer
  // by 60 seconds, so the update gets as far as the swap instead of stopping at the date
  // comparison.
  platform::SetFileModificationTime(Instalado(), std::chrono::system_clock::from_time_t(kMomentoDoPacote));
  GravaNovo("versao nova", kMomentoDoPacote + 60);

  EXPECT_FALSE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));

  EXPECT_TRUE(fs::is_directory(Instalado() / "dentro"));
  // The copy survives a failed swap, so a later cycle can try again.
  EXPECT_TRUE(fs::exists(Novo()));
  for (const auto& item : fs::directory_iterator(pasta.path()))
    EXPECT_FALSE(platform::Utf8FromPath(item.path().filename()).starts_with("."))
        << "temporary file left: " << item.path();
  const auto erros = Linhas("ERRO");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Falha ao copiar o executável baixado ")) << erros[0];
  EXPECT_EQ(Conta("DEBUG", "Atualização concluída."), 0);
}

// Swap, restart, then the rollback of an issuer that did not come up: stopped first, as the
// monitor stops it. The old process may be running all along.
TEST_P(IssuerProgramTest, SwappedItStartsAsTheNewVersionAndRolledBackAsTheOld) {
  // Optional so that the old process exists in just one of the cases, and declared here so that it
  // lives through both the swap and the rollback until the last check. Windows does not let a
  // running program's file be overwritten, which makes this the harder case.
  std::optional<ProcessoFilho> antigo;
  if (GetParam().AntigoRodando) {
    antigo.emplace(Instalado(), std::vector<std::string>{"30"});
    // Getting the version from the old process confirms that it is up before its file is replaced.
    ASSERT_EQ(Versao(*antigo), "1");
  }
  GravaNovo(ReadWholeFile(SEGUE_RODANDO_2), kMomentoDoPacote + 10);

  ASSERT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes())) << Erros();
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binaries on a failure.
  EXPECT_TRUE(ReadWholeFile(Instalado()) == ReadWholeFile(SEGUE_RODANDO_2));
  EXPECT_TRUE(ReadWholeFile(Backup()) == ReadWholeFile(SEGUE_RODANDO_1));
  {
    // The inner scope ends this process before the rollback, which then replaces a file that the
    // new version no longer runs from.
    ProcessoFilho novo(Instalado(), {"30"});
    EXPECT_EQ(Versao(novo), "2");
  }
  ASSERT_TRUE(Servico().RestauraVersaoAnterior(platform::Utf8FromPath(Instalado()))) << Erros();

  ProcessoFilho restaurado(Instalado(), {"30"});
  EXPECT_EQ(Versao(restaurado), "1");
  // The rollback uses the backup up, so a second one would have nothing to restore.
  EXPECT_FALSE(fs::exists(Backup()));
  if (antigo) {
    // The old process has to outlive both replacements of the file it was started from.
    EXPECT_TRUE(antigo->Rodando());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IssuerProgramTest,
                         ::testing::Values(CasoEmissor{"oldStopped", false}, CasoEmissor{"oldRunning", true}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

TEST_F(InstallationTest, BlankPathIsAnErrorLineAndLeavesTheFolderAlone) {
  // A known value set first shows that the refused call left the folder untouched.
  Servico().SetCaminhoPastaLocal("/pasta/anterior/");
  // A path of nothing but spaces counts as not informed.
  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada("   ", Versoes()));
  EXPECT_EQ(Linhas("ERRO"), std::vector<std::string>{"Caminho do executável local não informado."});
  EXPECT_EQ(Servico().CaminhoPastaLocal(), "/pasta/anterior/");
}

// The waiting copy is what mends a missing executable: it counts as newer, without an error.
TEST_F(InstallationTest, MissingInstalledExecutableCountsAsOlderThanAVerifiedCopy) {
  GravaNovo("versao nova", kMomentoDoPacote + 10);
  // Removed after the copy is in place, so that the copy is all there is to compare.
  fs::remove(Instalado());
  MarcaResultados();
  EXPECT_TRUE(Servico().TemNovaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));
  EXPECT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));
  EsperaResultadosLimpos();
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  // There was no previous executable to keep, so no backup may appear.
  EXPECT_FALSE(fs::exists(Backup()));
  EXPECT_TRUE(Linhas("ERRO").empty());
}

// A way to make a good waiting copy unacceptable, along with the reason the service must give for
// refusing it.
struct CasoVerificacao {
  const char* nome;
  // Gets the waiting copy's path and the VERSOES_OLD folder, and runs after both exist, so it has
  // to change just the detail under test.
  std::function<void(const fs::path& novo, const fs::path& antigas)> prepara;
  // The middle of the error line, between the copy's name and " e foi removido.", matched exactly.
  const char* motivo;
};

void PrintTo(const CasoVerificacao& caso, std::ostream* saida) { *saida << caso.nome; }

class RefusedCopyTest : public InstallationTest, public ::testing::WithParamInterface<CasoVerificacao> {};

// Before, any file in VERSOES_N dated later than the installed one was installed: a partial
// download, a file planted there, an older version.
TEST_P(RefusedCopyTest, IsRemovedWithOneErrorLineAndNeverInstalled) {
  // Ten seconds newer and recorded as version 2.0, so the date check passes and the refusal has to
  // come from what prepara changes.
  GravaNovo("versao nova", kMomentoDoPacote + 10, "2.0");
  fs::create_directories(pasta / "VERSOES_OLD");
  GetParam().prepara(Novo(), pasta / "VERSOES_OLD");

  EXPECT_FALSE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_FALSE(fs::exists(Novo()));
  // The record goes together with the copy; left behind, it would describe a file that no longer
  // exists.
  EXPECT_FALSE(fs::exists(CaminhoFicha(Novo())));
  EXPECT_EQ(Linhas("ERRO"), std::vector<std::string>{"O executável baixado " + NomeDoNovo() + " " + GetParam().motivo +
                                                     " e foi removido."});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCopyTest,
    ::testing::Values(
        CasoVerificacao{"withoutRecord", [](const fs::path& novo, const fs::path&) { fs::remove(CaminhoFicha(novo)); },
                        "não tem registro de verificação"},
        CasoVerificacao{"changedAfterItsRecord",
                        [](const fs::path& novo, const fs::path&) { WriteWholeFile(novo, "versao trocada"); },
                        "não confere com o pacote verificado"},
        CasoVerificacao{"sameVersionAsInstalled",
                        [](const fs::path&, const fs::path& antigas) {
                          // The first value is the installed version. It equals the copy's 2.0,
                          // and an equal version is refused just like a lower one.
                          GravaVersoesProduto(antigas, "ATUALIZACAO_API", {"2.0", "1.0", ""});
                        },
                        "tem a versão 2.0, que não é mais nova que a instalada (2.0)"},
        CasoVerificacao{"lowerThanInstalled",
                        [](const fs::path&, const fs::path& antigas) {
                          // Installed 3.0 against the copy's 2.0: the later date does not make up
                          // for the lower version.
                          GravaVersoesProduto(antigas, "ATUALIZACAO_API", {"3.0", "", ""});
                        },
                        "tem a versão 2.0, que não é mais nova que a instalada (3.0)"},
        CasoVerificacao{"refusedBefore",
                        [](const fs::path&, const fs::path& antigas) {
                          // The third value is the refused version. The copy's 2.0 is above the
                          // installed 1.0 but not above the refused 2.0, so it is turned down
                          // again.
                          GravaVersoesProduto(antigas, "ATUALIZACAO_API", {"1.0", "", "2.0"});
                        },
                        "tem a versão 2.0, que não é mais nova que a recusada (2.0)"},
        // Oriel's question answered with an issuer build: compared with Oriel's records it passed,
        // though the issuer's own refused it.
        CasoVerificacao{"publishedForAnotherProduct",
                        [](const fs::path& novo, const fs::path& antigas) {
                          GravaVersoesProduto(antigas, "ATUALIZACAO_API", {"1.0", "", "9.0"});
                          // Size and hash are taken from the copy itself, so it matches its record
                          // and the product is what is wrong. The 9.0 would also fail against the
                          // refused 9.0, yet the expected reason names the product, so that check
                          // must come before the version's.
                          GravaFicha(novo, {"ATUALIZACAO_MNT", "9.0", fs::file_size(novo), Sha256DoArquivo(novo),
                                            "https://site/p.zip"});
                        },
                        "foi publicado para ATUALIZACAO_MNT, não para fiscald.exe"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(InstallationTest, RestoringPutsTheKeptExecutableBack) {
  GravaNovo("versao nova", kMomentoDoPacote + 10);
  ASSERT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));
  EXPECT_TRUE(Servico().RestauraVersaoAnterior(platform::Utf8FromPath(Instalado())));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_FALSE(fs::exists(Backup()));
  // The first restore consumed the backup, so this one fails, logs the single error counted below
  // and leaves the installed file as it was.
  EXPECT_FALSE(Servico().RestauraVersaoAnterior(platform::Utf8FromPath(Instalado())));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_EQ(Conta("ERRO", "Não foi possível restaurar a versão anterior de "), 1);
}

TEST_F(InstallationTest, NoDownloadedCopyIsNotNewer) {
  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));
  // Having no copy waiting is normal: it is logged as debug, not as an error.
  EXPECT_EQ(Conta("DEBUG", "Executável baixado: " + NomeDoNovo() + ". Não foi encontrado."), 1);
}

}  // namespace

namespace {

// A waiting copy of the installed file's very bytes: dated later it is a newer copy and is
// installed; of the same date it is what a swap stopped before its bookkeeping left, and that
// install is completed without a second swap.
TEST_F(InstallationTest, AWaitingCopyOfTheInstalledBytesIsInstalledWhenLaterOrCompletedWhenTheSame) {
  struct Caso {
    const char* nome;
    std::time_t data;
    // Whether a swap is expected, which decides both the return value and whether a backup exists.
    bool trocado;
  };
  for (const Caso& caso : {Caso{"later", kMomentoDoPacote + 2, true}, Caso{"same", kMomentoDoPacote, false}}) {
    SCOPED_TRACE(caso.nome);
    // The first round leaves a backup and records 2.0 as installed. Without this, the second round
    // would find the old backup, and its copy, also 2.0, would no longer count as a newer version.
    fs::remove_all(pasta / "VERSOES_OLD");
    // Written again because the first round's swap left the installed file dated two seconds
    // later.
    GravaComData(Instalado(), "versao instalada", kMomentoDoPacote);
    GravaNovo("versao instalada", caso.data);

    // Completing an interrupted install returns false, since no file was swapped in this call.
    EXPECT_EQ(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()), caso.trocado);

    EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
    EXPECT_EQ(fs::exists(Backup()), caso.trocado);
    EXPECT_FALSE(fs::exists(Novo()));
    EXPECT_FALSE(fs::exists(CaminhoFicha(Novo())));
    // Both rounds must record the version: after a real swap, and when just the bookkeeping was
    // missing.
    EXPECT_EQ(LeVersoesProduto(pasta / "VERSOES_OLD", "ATUALIZACAO_API").Instalada, "2.0");
  }
}

}  // namespace

namespace {

// Where a running executable had to step aside for its new version (Windows), the file it left is
// removed by the next cycle once that program has ended; the leftovers of others are kept.
TEST_F(InstallationTest, AnExecutableThatSteppedAsideIsRemovedByTheNextCycle) {
  const fs::path deLado = pasta / ".substituido-fiscald.exe-Ab12Cd";
  // The same name without the leading dot and the suffix does not match the pattern of a file that
  // stepped aside, so it must be kept.
  const fs::path alheio = pasta / "substituido-fiscald.exe";
  WriteWholeFile(deLado, "versao que rodava");
  WriteWholeFile(alheio, "arquivo de outro");

  // With no copy waiting the answer is false, but the check still clears the leftovers, so the
  // cleanup does not depend on a new version arriving.
  EXPECT_FALSE(Servico().TemNovaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));

  EXPECT_FALSE(fs::exists(deLado));
  EXPECT_TRUE(fs::exists(alheio));
  EXPECT_EQ(Conta("DEBUG", "Sobra de uma atualização interrompida removida: " + platform::Utf8FromPath(deLado)), 1);
}

}  // namespace
