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
