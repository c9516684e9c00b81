// The modes are set through std::filesystem::permissions, which on Windows only toggles the
// read-only attribute; the access lists of Windows files are tested in platform_tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "LogDoTeste.h"
#include "TempDir.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

// A program whose settings are in order does not even open the log for them.
TEST(ImplantacaoTest, AUsableFileGetsNoErrorLineAndOpensNoLog) {
  TempDir dir;
  LogDoTeste logDoTeste;
  WriteWholeFile(dir / "Implantacao.ini", "\xEF\xBB\xBF[API]\r\nCLIENTE=c\tx\r\n");
  std::filesystem::permissions(dir / "Implantacao.ini",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  int pedidosDoLog = 0;
  const auto t = TImplantacao::Carrega(dir / "Implantacao.ini", [&]() -> TLogArquivo& {
    ++pedidosDoLog;
    return logDoTeste.Arquivo();
  });
  EXPECT_EQ(t.API.Cliente, "c\tx");
  EXPECT_EQ(pedidosDoLog, 0);
  EXPECT_EQ(logDoTeste.Conteudo().find(platform::Utf8FromPath(dir / "Implantacao.ini")), std::string::npos);

  std::filesystem::remove(dir / "Implantacao.ini");
  TImplantacao::Carrega(dir / "Implantacao.ini", [&]() -> TLogArquivo& {
    ++pedidosDoLog;
    return logDoTeste.Arquivo();
  });
  EXPECT_EQ(pedidosDoLog, 1);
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
    LogDoTeste logDoTeste;
    const auto arquivo = dir / "Implantacao.ini";
    WriteWholeFile(arquivo,
                   "[API]\nCLIENTE=c\n[ATUALIZACAO]\nWSDL=https://h/ws?wsdl\nDOWNLOAD=https://h/d/\n"
                   "NAMESPACE_SERVICO=ns1\nNAMESPACE_MODELO=ns2\nCA=/etc/ca.pem\n");
    std::filesystem::permissions(arquivo, caso.modo);
    const auto t = TImplantacao::Carrega(arquivo, logDoTeste.Arquivo());

    EXPECT_EQ(t.API.Cliente, "c");
    EXPECT_EQ(t.AtualizacaoConfiavel, !caso.erro);
    if (caso.erro) {
      EXPECT_TRUE(t.ATUALIZACAO.Wsdl.empty() && t.ATUALIZACAO.Download.empty() && t.ATUALIZACAO.Ca.empty() &&
                  t.ATUALIZACAO.NamespaceServico.empty() && t.ATUALIZACAO.NamespaceModelo.empty());
    } else {
      EXPECT_EQ(t.ATUALIZACAO.Wsdl, "https://h/ws?wsdl");
      EXPECT_EQ(t.ATUALIZACAO.Ca, "/etc/ca.pem");
    }
    const std::string log = logDoTeste.Conteudo();
    const std::string alerta =
        "ALERTA : [TImplantacao                    ] Arquivo de implantação legível por outros "
        "usuários: " +
        platform::Utf8FromPath(arquivo) + ".";
    const std::string erro =
        "ERRO   : [TImplantacao                    ] Arquivo de implantação gravável por outros "
        "usuários: " +
        platform::Utf8FromPath(arquivo) + ".";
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
