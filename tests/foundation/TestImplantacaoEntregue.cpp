#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogDoTeste.h"
#include "TempDir.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Owners.h"

namespace {

// The Implantacao.ini the packages ship: a technician finds every setting the programs read in it,
// and the file as shipped is read without a warning and gives the programs' own defaults.
struct Entregue {
  const char* nome;
  const char* arquivo;
  const char* pedidoDeParada;
  const char* contaDoEmissor;  // made by the package or the installer, on its own system only
};

const Entregue kEntregues[] = {
    {"linux", ORIEL_IMPLANTACAO_LINUX, "/pdvroot/finalizaemissor.txt", "veltra"},
    {"windows", ORIEL_IMPLANTACAO_WINDOWS, "c:/pdvroot/finalizaemissor.txt", "NT AUTHORITY\\LocalService"},
};

TEST(ImplantacaoEntregueTest, NamesEveryKeyTheProgramsRead) {
  struct Chave {
    const char* secao;
    const char* nome;
  };
  const Chave chaves[] = {
      {"API", "CLIENTE"},
      {"API", "SEGREDO"},
      {"API", "USUARIO"},
      {"API", "SENHA"},
      {"ATUALIZACAO", "WSDL"},
      {"ATUALIZACAO", "DOWNLOAD"},
      {"ATUALIZACAO", "NAMESPACE_SERVICO"},
      {"ATUALIZACAO", "NAMESPACE_MODELO"},
      {"ATUALIZACAO", "CA"},
      {"ATUALIZACAO", "CHAVE_PUBLICA"},
      {"ATUALIZACAO", "TAMANHO_MAXIMO_DOWNLOAD"},
      {"ATUALIZACAO", "TAMANHO_MAXIMO_EXTRAIDO"},
      {"ATUALIZACAO", "MAXIMO_ENTRADAS"},
      {"ATUALIZACAO", "EXPANSAO_MAXIMA"},
      {"ATUALIZACAO", "TAMANHO_MAXIMO_RESPOSTA"},
      {"ATUALIZACAO", "LIMITE_RESPOSTA_EMISSOR"},
      {"ATUALIZACAO", "LIMITE_RESPOSTA_MONITOR"},
      {"BANCO", "USUARIO_PADRAO"},
      {"BANCO", "SENHA_PADRAO"},
      {"MONITOR", "ARQUIVO_FINALIZA_EMISSOR"},
      {"MONITOR", "SITE_INTERNET"},
      {"MONITOR", "USUARIO_EMISSOR"},
      {"MONITOR", "USUARIO_EMISSOR"},
  };
  for (const Entregue& entregue : kEntregues) {
    SCOPED_TRACE(entregue.nome);
    const platform::IniFile ini(entregue.arquivo);
    ASSERT_TRUE(ini.Exists()) << entregue.arquivo;
    for (const Chave& chave : chaves)
      EXPECT_TRUE(ini.ValueExists(chave.secao, chave.nome)) << "[" << chave.secao << "] " << chave.nome;
  }
}

TEST(ImplantacaoEntregueTest, IsReadWithoutWarningsAndGivesTheDefaults) {
  const TLimitesAtualizacao padrao;
  for (const Entregue& entregue : kEntregues) {
    SCOPED_TRACE(entregue.nome);
    // Installed, the file is readable by its owner (and group) only, as here.
    TempDir dir;
    const auto arquivo = dir / "Implantacao.ini";
    ASSERT_EQ(platform::CreateNewFile(arquivo, ReadWholeFile(entregue.arquivo),
                                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write),
              platform::CreateOutcome::Created);
    LogDoTeste logDoTeste;

    const TImplantacao t = TImplantacao::Carrega(arquivo, logDoTeste.Arquivo());

    // Wine keeps no owner-only rights: where the copy stays readable by others, that warning is due.
    const auto outros = platform::FileAccessOfOthers(arquivo);
    const bool legivelPorOutros = outros && outros->Read;
    // Where the issuer's account was not made, the file rightly says that nobody more is trusted.
    const bool semConta = !platform::UserNamed(entregue.contaDoEmissor);
    std::vector<std::string> avisos;
    for (const auto& linha : logDoTeste.Linhas()) {
      const bool devido = (legivelPorOutros && linha.Texto.starts_with("Arquivo de implantação legível por outros")) ||
                          (semConta && linha.Texto.starts_with("USUARIO_EMISSOR"));
      if ((linha.Nivel == "ALERTA" || linha.Nivel == "ERRO") && !devido) avisos.push_back(linha.Texto);
    }
    EXPECT_EQ(avisos, std::vector<std::string>{});
    EXPECT_EQ(t.MONITOR.UsuarioEmissor, entregue.contaDoEmissor);
    EXPECT_TRUE(t.AtualizacaoConfiavel);
    const TLimitesAtualizacao& lidos = t.ATUALIZACAO.Limites;
    EXPECT_EQ(lidos.TamanhoMaximoDownload, padrao.TamanhoMaximoDownload);
    EXPECT_EQ(lidos.TamanhoMaximoExtraido, padrao.TamanhoMaximoExtraido);
    EXPECT_EQ(lidos.MaximoEntradas, padrao.MaximoEntradas);
    EXPECT_EQ(lidos.ExpansaoMaxima, padrao.ExpansaoMaxima);
    EXPECT_EQ(lidos.TamanhoMaximoResposta, padrao.TamanhoMaximoResposta);
    EXPECT_EQ(lidos.LimiteRespostaEmissor, padrao.LimiteRespostaEmissor);
    EXPECT_EQ(lidos.LimiteRespostaMonitor, padrao.LimiteRespostaMonitor);
    EXPECT_EQ(t.ATUALIZACAO.ChavePublica, "");
    EXPECT_EQ(t.ATUALIZACAO.Ca, "");
    EXPECT_EQ(t.MONITOR.ArquivoFinalizaEmissor, entregue.pedidoDeParada);
    EXPECT_EQ(t.MONITOR.SiteInternet, SiteInternetPadrao());
  }
}

}  // namespace
