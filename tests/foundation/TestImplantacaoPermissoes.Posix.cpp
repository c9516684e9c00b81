// The modes are set through std::filesystem::permissions, which on Windows only toggles the
// read-only attribute; the access lists of Windows files are tested in platform_tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"

namespace {

TEST(ImplantacaoTest, AUsableFileGetsNoErrorLine) {
  TempDir dir;
  WriteWholeFile(dir / "Implantacao.ini", "\xEF\xBB\xBF[API]\r\nCLIENTE=c\tx\r\n");
  std::filesystem::permissions(dir / "Implantacao.ini",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  TImplantacao::Carrega(dir / "Implantacao.ini");
  LogSistema().Flush();
  EXPECT_EQ(ReadWholeFile(LogSistema().NomeLog()).find((dir / "Implantacao.ini").string()), std::string::npos);
}

// The file holds the issuer's credentials and decides what gets installed: others reading it gets a
// warning, others writing it makes its [ATUALIZACAO] values worthless for this run.
TEST(ImplantacaoTest, WhoElseMayReadOrWriteTheFile) {
  using std::filesystem::perms;
  struct Caso {
    perms modo;
    bool alerta;
    bool erro;
  };
  const perms dono = perms::owner_read | perms::owner_write;
  const Caso casos[] = {
      {dono, false, false},
      {dono | perms::group_read | perms::group_write, false, false},
      {dono | perms::others_read, true, false},
      {dono | perms::others_write, false, true},
      {dono | perms::others_read | perms::others_write, true, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.modo));
    TempDir dir;
    const auto arquivo = dir / "Implantacao.ini";
    WriteWholeFile(arquivo,
                   "[API]\nCLIENTE=c\n[ATUALIZACAO]\nWSDL=https://h/ws?wsdl\nDOWNLOAD=https://h/d/\n"
                   "NAMESPACE_SERVICO=ns1\nNAMESPACE_MODELO=ns2\nCA=/etc/ca.pem\n");
    std::filesystem::permissions(arquivo, caso.modo);
    const auto t = TImplantacao::Carrega(arquivo);

    EXPECT_EQ(t.API.Cliente, "c");
    EXPECT_EQ(t.AtualizacaoConfiavel, !caso.erro);
    if (caso.erro) {
      EXPECT_TRUE(t.ATUALIZACAO.Wsdl.empty() && t.ATUALIZACAO.Download.empty() && t.ATUALIZACAO.Ca.empty() &&
                  t.ATUALIZACAO.NamespaceServico.empty() && t.ATUALIZACAO.NamespaceModelo.empty());
    } else {
      EXPECT_EQ(t.ATUALIZACAO.Wsdl, "https://h/ws?wsdl");
      EXPECT_EQ(t.ATUALIZACAO.Ca, "/etc/ca.pem");
    }
    LogSistema().Flush();
    const std::string log = ReadWholeFile(LogSistema().NomeLog());
    const std::string alerta =
        "ALERTA : [TImplantacao                    ] Arquivo de implantação legível por outros "
        "usuários: " +
        arquivo.string() + ".";
    const std::string erro =
        "ERRO   : [TImplantacao                    ] Arquivo de implantação gravável por outros "
        "usuários: " +
        arquivo.string() + ".";
    for (const auto& [linha, esperada] : {std::pair{alerta, caso.alerta}, std::pair{erro, caso.erro}}) {
      const auto primeira = log.find(linha);
      EXPECT_EQ(primeira != std::string::npos, esperada) << linha;
      if (primeira != std::string::npos) {
        EXPECT_EQ(log.find(linha, primeira + 1), std::string::npos) << linha;
      }
    }
  }
}

}  // namespace

namespace {}  // namespace
