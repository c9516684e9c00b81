#include <gtest/gtest.h>

#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"

namespace {

TEST(ImplantacaoTest, ReadsEverySection) {
  TempDir dir;
  WriteWholeFile(dir / "Implantacao.ini",
                 "[api]\ncliente=c1\nSEGREDO= s1 \nUSUARIO=\"u1\"\nSENHA=p1\n"
                 "[ATUALIZACAO]\nWSDL=https://h/ws?wsdl\nDOWNLOAD=https://h/d/\nNAMESPACE_SERVICO=ns1\n"
                 "NAMESPACE_MODELO=ns2\nCA=/etc/ca.pem\n"
                 "[BANCO]\nUSUARIO_PADRAO=SYSDBA\nSENHA_PADRAO=chave\n"
                 "[MONITOR]\nARQUIVO_FINALIZA_EMISSOR=/tmp/para.txt\n");
  const auto t = TImplantacao::Carrega(dir / "Implantacao.ini");
  EXPECT_EQ(t.API.Cliente, "c1");
  EXPECT_EQ(t.API.Segredo, "s1");
  EXPECT_EQ(t.API.Usuario, "u1");
  EXPECT_EQ(t.API.Senha, "p1");
  EXPECT_EQ(t.ATUALIZACAO.Wsdl, "https://h/ws?wsdl");
  EXPECT_EQ(t.ATUALIZACAO.Download, "https://h/d/");
  EXPECT_EQ(t.ATUALIZACAO.NamespaceServico, "ns1");
  EXPECT_EQ(t.ATUALIZACAO.NamespaceModelo, "ns2");
  EXPECT_EQ(t.ATUALIZACAO.Ca, "/etc/ca.pem");
  EXPECT_EQ(t.BANCO.UsuarioPadrao, "SYSDBA");
  EXPECT_EQ(t.BANCO.SenhaPadrao, "chave");
  EXPECT_EQ(t.MONITOR.ArquivoFinalizaEmissor, "/tmp/para.txt");
}

TEST(ImplantacaoTest, WithoutTheStopKeyTheFixedPathHolds) {
  TempDir dir;
  WriteWholeFile(dir / "Implantacao.ini", "[API]\nCLIENTE=c\n");
  EXPECT_EQ(TImplantacao::Carrega(dir / "Implantacao.ini").MONITOR.ArquivoFinalizaEmissor,
            "/pdvroot/finalizaemissor.txt");
}

TEST(ImplantacaoTest, AMissingFileGivesEmptyValuesAndOneErrorLineNamingIt) {
  TempDir dir;
  const auto missing = dir / "Implantacao.ini";
  const auto t = TImplantacao::Carrega(missing);
  EXPECT_TRUE(t.API.Cliente.empty() && t.API.Segredo.empty() && t.API.Usuario.empty() && t.API.Senha.empty());
  EXPECT_TRUE(t.ATUALIZACAO.Wsdl.empty() && t.BANCO.SenhaPadrao.empty());
  EXPECT_EQ(t.MONITOR.ArquivoFinalizaEmissor, ArquivoFinalizaEmissorPadrao());

  LogSistema().Flush();
  const std::string log = ReadWholeFile(LogSistema().NomeLog());
  const std::string expected = "ERRO   : [TImplantacao                    ] Arquivo de implantação não encontrado: " +
                               missing.string() + "\r\n";
  const auto first = log.find(expected);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find(expected, first + 1), std::string::npos);
}

}  // namespace

namespace {

TEST(ImplantacaoTest, AFileThatCannotBeUsedGetsOneErrorLineNamingItAndWhy) {
  struct Caso {
    const char* nome;
    std::string conteudo;
    const char* motivo;
  };
  const Caso casos[] = {
      {"binario",
       std::string("\x7F"
                   "ELF\x02\x01\x00\x00\xFF\xFE",
                   10),
       "o conteúdo não é texto de um arquivo INI"},
      {"latin1", "[API]\nCLIENTE=opera\xE7\xE3o\n", "o conteúdo não é texto de um arquivo INI"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TempDir dir;
    const auto arquivo = dir / "Implantacao.ini";
    WriteWholeFile(arquivo, caso.conteudo);
    const auto t = TImplantacao::Carrega(arquivo);
    EXPECT_TRUE(t.API.Cliente.empty());
    LogSistema().Flush();
    const std::string log = ReadWholeFile(LogSistema().NomeLog());
    const std::string esperada = "Arquivo de implantação não pôde ser usado: " + arquivo.string() + ": " + caso.motivo;
    const auto primeira = log.find(esperada);
    ASSERT_NE(primeira, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ(log.find(esperada, primeira + 1), std::string::npos);
  }
}

TEST(ImplantacaoTest, AUsableFileGetsNoErrorLine) {
  TempDir dir;
  WriteWholeFile(dir / "Implantacao.ini", "\xEF\xBB\xBF[API]\r\nCLIENTE=c\tx\r\n");
  TImplantacao::Carrega(dir / "Implantacao.ini");
  LogSistema().Flush();
  EXPECT_EQ(ReadWholeFile(LogSistema().NomeLog()).find((dir / "Implantacao.ini").string()), std::string::npos);
}

}  // namespace
