/*
 * Exercises the two halves of undoing an update. Refusing takes the version downloaded for a
 * product and makes later checks skip it; restoring puts the backup from VERSOES_OLD over the
 * installed executable. The refusal test keeps the order download, refusal, new check, since a
 * refusal needs a download to refer to. Results are read from the folders, the service's flags and
 * the captured log lines.
 */
#include <gtest/gtest.h>

#include "AtualizacaoTeste.h"
#include "ServidorHttpsTeste.h"
#include "ZipTeste.h"

namespace fs = std::filesystem;

namespace {

// A version that did not come up after its installation: the previous executable is put back from
// VERSOES_OLD, and the version is not downloaded again until a newer one is published.
class ReversaoTeste : public AtualizacaoTeste {
 protected:
  // The version service publishes this version of the issuer from now on.
  void Publica(const std::string& pVersao, const std::string& pNome) {
    // Captured by value, because the script runs during later checks, after these parameters are
    // gone.
    roteiro = [pVersao, pNome](int, const std::string&) { return ItemPublicado(pVersao, pNome); };
  }
};

TEST_F(ReversaoTeste, RefusedVersionIsNotDownloadedAgainUntilANewerOneIsPublished) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  CriaZip(pasta / "publicado.zip", {{"fiscald.exe", "issuer novo", kMomentoDoPacote}});
  servidor.Publica("/documentos/VeltraNFCe/fiscald-2.zip", ReadWholeFile(pasta / "publicado.zip"));
  // Both versions serve the same bytes, so the version number alone decides which one is taken.
  servidor.Publica("/documentos/VeltraNFCe/fiscald-3.zip", ReadWholeFile(pasta / "publicado.zip"));
  download = servidor.Url("/documentos");
  Publica("2.0", "fiscald-2.zip");
  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);
  ASSERT_TRUE(fs::exists(VersoesN() / "fiscald.exe"));
  // With the first copy gone, a file found here later has to come from a new download.
  fs::remove(VersoesN() / "fiscald.exe");

  EXPECT_EQ(Servico().RecusaVersaoBaixada("ATUALIZACAO_API"), "2.0");
  EXPECT_EQ(Servico().RecusaVersaoBaixada("ATUALIZACAO_MNT"), "") << "nothing downloaded for that product";
  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);

  EXPECT_FALSE(fs::exists(VersoesN() / "fiscald.exe"));
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
  EXPECT_EQ(Conta("DEBUG", "A Versão Web foi recusada"), 1);

  Publica("3.0", "fiscald-3.zip");
  // The local version is still 1.0; the published 3.0 is above both it and the refused 2.0.
  Servico().VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);
  EXPECT_TRUE(fs::exists(VersoesN() / "fiscald.exe")) << "a newer publication is taken";
  EXPECT_TRUE(Linhas("ERRO").empty());
}

TEST_F(ReversaoTeste, PreviousExecutableIsPutBackWithItsPermissionsAndTheBackupKept) {
  const fs::path instalado = pasta / "fiscald.exe";
  WriteWholeFile(instalado, "issuer novo que nao responde");
  // The execute bit is set on the installed file and not explicitly on the backup, so finding it
  // after the restore shows that the result can still be started.
  fs::permissions(instalado, fs::perms::owner_all);
  fs::create_directories(pasta / "VERSOES_OLD");
  WriteWholeFile(pasta / "VERSOES_OLD" / "OLD-fiscald.exe", "issuer anterior");

  EXPECT_TRUE(Servico().RestauraVersaoAnterior(instalado.string()));

  EXPECT_EQ(ReadWholeFile(instalado), "issuer anterior");
  EXPECT_EQ(fs::status(instalado).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_TRUE(fs::exists(pasta / "VERSOES_OLD" / "OLD-fiscald.exe"));
  EXPECT_TRUE(Linhas("ERRO").empty());
}

TEST_F(ReversaoTeste, WithoutABackupNothingChangesAndOneErrorSaysSo) {
  const fs::path instalado = pasta / "fiscald.exe";
  WriteWholeFile(instalado, "issuer novo");

  EXPECT_FALSE(Servico().RestauraVersaoAnterior(instalado.string()));

  EXPECT_EQ(ReadWholeFile(instalado), "issuer novo");
  EXPECT_EQ(Conta("ERRO", "Executável anterior não encontrado para restaurar: "), 1);
}

}  // namespace
