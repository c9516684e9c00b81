/*
 * Checks how TImplantacao::Carrega turns an INI file into its nested settings and what it reports
 * in the log. Each case writes a file in a temporary directory, loads it with a log of the test's
 * own, then compares the fields and searches the log text. Loading returns a result even when the
 * file is absent or unreadable as text: the fields keep empty or default values, and one error
 * line names the file. A bad single value costs only that setting, not the rest of the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "LogDoTeste.h"
#include "TempDir.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

TEST(ImplantacaoTest, ReadsEverySection) {
  TempDir dir;
  LogDoTeste logDoTeste;
  // Section and key names match in either case, blanks around a value are trimmed and surrounding
  // quotes removed. The space inside "Loja Centro" stays, and the = and ? signs of a value do not
  // end it.
  WriteWholeFile(dir / "Implantacao.ini",
                 "[api]\ncliente=c1\nSEGREDO= s1 \nUSUARIO=\"u1\"\nSENHA=p1\n"
                 "[ATUALIZACAO]\nWSDL=https://h/ws?wsdl\nDOWNLOAD=https://h/d/\nNAMESPACE_SERVICO=ns1\n"
                 "NAMESPACE_MODELO=ns2\nCA=/etc/ca.pem\n"
                 "[BANCO]\nUSUARIO_PADRAO=SYSDBA\nSENHA_PADRAO=chave\n"
                 "[MONITOR]\nARQUIVO_FINALIZA_EMISSOR=/tmp/para.txt\nUSUARIO_EMISSOR=veltra\n"
                 "[monitoramento]\nPASTA_METRICAS=/var/lib/prometheus/node-exporter\n"
                 "ENDERECO_METRICAS=127.0.0.1:9464\nLOJA= Loja Centro \n");
  const auto t = TImplantacao::Carrega(dir / "Implantacao.ini", logDoTeste.Arquivo());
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
  EXPECT_EQ(t.MONITOR.UsuarioEmissor, "veltra");
  EXPECT_EQ(t.MONITORAMENTO.PastaMetricas, "/var/lib/prometheus/node-exporter");
  EXPECT_EQ(t.MONITORAMENTO.EnderecoMetricas, "127.0.0.1:9464");
  EXPECT_EQ(t.MONITORAMENTO.Loja, "Loja Centro");
}

// A file that is read correctly but lacks this key still yields a path, since the default depends
// on the platform and not on the file.
TEST(ImplantacaoTest, WithoutTheStopKeyTheFixedPathHolds) {
#ifdef _WIN32
  const std::string fixo = "c:/pdvroot/finalizaemissor.txt";
#else
  const std::string fixo = "/pdvroot/finalizaemissor.txt";
#endif
  TempDir dir;
  LogDoTeste logDoTeste;
  WriteWholeFile(dir / "Implantacao.ini", "[API]\nCLIENTE=c\n");
  EXPECT_EQ(TImplantacao::Carrega(dir / "Implantacao.ini", logDoTeste.Arquivo()).MONITOR.ArquivoFinalizaEmissor, fixo);
}

TEST(ImplantacaoTest, AMissingFileGivesEmptyValuesAndOneErrorLineNamingIt) {
  TempDir dir;
  LogDoTeste logDoTeste;
  // Only the path is built; nothing is written there, so the load meets an absent file.
  const auto missing = dir / "Implantacao.ini";
  const auto t = TImplantacao::Carrega(missing, logDoTeste.Arquivo());
  EXPECT_TRUE(t.API.Cliente.empty() && t.API.Segredo.empty() && t.API.Usuario.empty() && t.API.Senha.empty());
  EXPECT_TRUE(t.ATUALIZACAO.Wsdl.empty() && t.BANCO.SenhaPadrao.empty());
  // This field is not empty like the others: it falls back to the same fixed path as when only its
  // key is absent.
  EXPECT_EQ(t.MONITOR.ArquivoFinalizaEmissor, ArquivoFinalizaEmissorPadrao());

  const std::string log = logDoTeste.Conteudo();
  // The name in brackets is padded with blanks to a fixed width, and the log line ends with CR LF;
  // the search text must match both exactly.
  const std::string expected = "ERRO   : [TImplantacao                    ] Arquivo de implantação não encontrado: " +
                               platform::Utf8FromPath(missing) + "\r\n";
  const auto first = log.find(expected);
  // Must stop the test here: with nothing found, first + 1 would wrap to 0 and the next check
  // would search from the start.
  ASSERT_NE(first, std::string::npos);
  // Searching again from one character further on proves that the line was written once.
  EXPECT_EQ(log.find(expected, first + 1), std::string::npos);
}

}  // namespace

namespace {

// These files exist but can't be read as INI text. The log line must give the path and the reason,
// and the load must still return with empty fields.
TEST(ImplantacaoTest, AFileThatCannotBeUsedGetsOneErrorLineNamingItAndWhy) {
  struct Caso {
    const char* nome;
    std::string conteudo;
    const char* motivo;
  };
  // The binary case needs its length of 10 because it holds zero bytes, and its literal is split
  // so that the E of "ELF" is not read as part of the escape. The second case is readable INI
  // except for two bytes that are not valid UTF-8, and this is enough to refuse the whole file.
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
    // A new log for each case, so that a line from the case before can't be counted here.
    LogDoTeste logDoTeste;
    const auto arquivo = dir / "Implantacao.ini";
    WriteWholeFile(arquivo, caso.conteudo);
    const auto t = TImplantacao::Carrega(arquivo, logDoTeste.Arquivo());
    EXPECT_TRUE(t.API.Cliente.empty());
    const std::string log = logDoTeste.Conteudo();
    const std::string esperada =
        "Arquivo de implantação não pôde ser usado: " + platform::Utf8FromPath(arquivo) + ": " + caso.motivo;
    const auto primeira = log.find(esperada);
    // On failure only the last 2000 bytes of the log are printed. The size is compared first
    // because the subtraction would wrap on a shorter log.
    ASSERT_NE(primeira, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ(log.find(esperada, primeira + 1), std::string::npos);
  }
}

// Each limit of an update is a setting of its own; a value that is not a whole number in its range
// would leave a bound off, so it keeps the default with one ERRO line naming the key.
TEST(ImplantacaoTest, ReadsTheUpdateLimitsAndRefusesBadValues) {
  using Limites = TImplantacao::Atualizacao;
  // The two response limits are durations, so these take out the plain count, which lets them
  // share one table with the sizes and counts.
  const auto emissor = [](const Limites& a) {
    return static_cast<std::uint64_t>(a.Limites.LimiteRespostaEmissor.count());
  };
  const auto monitor = [](const Limites& a) {
    return static_cast<std::uint64_t>(a.Limites.LimiteRespostaMonitor.count());
  };
  struct Caso {
    const char* chave;
    const char* valor;  // null: the key is absent
    // A lambda without captures converts to this pointer, so each row can say which field its key
    // fills.
    std::uint64_t (*campo)(const Limites&);
    // The value read from the file, or the default when the key is absent or its value is refused.
    std::uint64_t esperado;
    bool erro;
  };
  // Only whole digits count as a number: "512MB", "4 MB", "1e3" and "3.5" are refused, not read up
  // to the first odd character. Zero and negative values are refused, and so is a number too large
  // for 64 bits. Some keys have an upper bound as well, as 1000001 and 86401 show. 2147483648 is
  // accepted, so sizes are not held to a signed 32-bit range. An absent key gives the same default
  // as a refused one, but without an error line.
  const Caso casos[] = {
      {"TAMANHO_MAXIMO_DOWNLOAD", nullptr, [](const Limites& a) { return a.Limites.TamanhoMaximoDownload; },
       512ull << 20, false},
      {"TAMANHO_MAXIMO_DOWNLOAD", "1048576", [](const Limites& a) { return a.Limites.TamanhoMaximoDownload; }, 1048576,
       false},
      {"TAMANHO_MAXIMO_DOWNLOAD", "0", [](const Limites& a) { return a.Limites.TamanhoMaximoDownload; }, 512ull << 20,
       true},
      {"TAMANHO_MAXIMO_DOWNLOAD", "512MB", [](const Limites& a) { return a.Limites.TamanhoMaximoDownload; },
       512ull << 20, true},
      {"TAMANHO_MAXIMO_EXTRAIDO", "2147483648", [](const Limites& a) { return a.Limites.TamanhoMaximoExtraido; },
       2147483648ull, false},
      {"TAMANHO_MAXIMO_EXTRAIDO", "-1", [](const Limites& a) { return a.Limites.TamanhoMaximoExtraido; }, 1ull << 30,
       true},
      {"TAMANHO_MAXIMO_EXTRAIDO", "99999999999999999999999",
       [](const Limites& a) { return a.Limites.TamanhoMaximoExtraido; }, 1ull << 30, true},
      {"MAXIMO_ENTRADAS", "20", [](const Limites& a) { return a.Limites.MaximoEntradas; }, 20, false},
      {"MAXIMO_ENTRADAS", "dez", [](const Limites& a) { return a.Limites.MaximoEntradas; }, 10000, true},
      {"EXPANSAO_MAXIMA", "50", [](const Limites& a) { return a.Limites.ExpansaoMaxima; }, 50, false},
      {"EXPANSAO_MAXIMA", "1e3", [](const Limites& a) { return a.Limites.ExpansaoMaxima; }, 100, true},
      {"EXPANSAO_MAXIMA", "1000001", [](const Limites& a) { return a.Limites.ExpansaoMaxima; }, 100, true},
      {"TAMANHO_MAXIMO_RESPOSTA", "65536", [](const Limites& a) { return a.Limites.TamanhoMaximoResposta; }, 65536,
       false},
      {"TAMANHO_MAXIMO_RESPOSTA", "4 MB", [](const Limites& a) { return a.Limites.TamanhoMaximoResposta; }, 4ull << 20,
       true},
      {"LIMITE_RESPOSTA_EMISSOR", nullptr, emissor, 180, false},
      {"LIMITE_RESPOSTA_EMISSOR", "5", emissor, 5, false},
      {"LIMITE_RESPOSTA_EMISSOR", "3.5", emissor, 180, true},
      {"LIMITE_RESPOSTA_EMISSOR", "86401", emissor, 180, true},
      {"LIMITE_RESPOSTA_MONITOR", nullptr, monitor, 60, false},
      {"LIMITE_RESPOSTA_MONITOR", "90", monitor, 90, false},
      {"LIMITE_RESPOSTA_MONITOR", "0", monitor, 60, true},
  };
  for (const Caso& caso : casos) {
    // A null pointer can't be joined to a string, so the absent key gets a text of its own in the
    // trace.
    SCOPED_TRACE(std::string(caso.chave) + "=" + (caso.valor ? caso.valor : "(ausente)"));
    TempDir dir;
    const auto arquivo = dir / "Implantacao.ini";
    // The section and its WSDL line are written in every case, so an absent limit is tested inside
    // a section that exists.
    WriteWholeFile(arquivo, std::string("[ATUALIZACAO]\nWSDL=https://h/ws?wsdl\n") +
                                (caso.valor ? std::string(caso.chave) + "=" + caso.valor + "\n" : ""));
    std::filesystem::permissions(arquivo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    LogDoTeste logDoTeste;
    const auto t = TImplantacao::Carrega(arquivo, logDoTeste.Arquivo());
    EXPECT_EQ(caso.campo(t.ATUALIZACAO), caso.esperado);
    // A refused limit must leave its neighbour in the same section as it was read.
    EXPECT_EQ(t.ATUALIZACAO.Wsdl, "https://h/ws?wsdl");

    const std::string log = logDoTeste.Conteudo();
    const std::string linha = "ERRO   : [TImplantacao                    ] Valor inválido em [ATUALIZACAO] " +
                              std::string(caso.chave) + " de " + platform::Utf8FromPath(arquivo) + ": \"" +
                              (caso.valor ? caso.valor : "") + "\"";
    const auto primeira = log.find(linha);
    // Compares two truth values, so the test fails both when an expected line is lacking and when
    // a good or absent value is reported.
    EXPECT_EQ(primeira != std::string::npos, caso.erro) << linha;
    if (primeira != std::string::npos) {
      // Looked for from the error line onward, so the default it names can't come from earlier
      // text in the log.
      EXPECT_NE(log.find("mantido o padrão " + std::to_string(caso.esperado) + ".", primeira), std::string::npos);
      EXPECT_EQ(log.find(linha, primeira + 1), std::string::npos);
    }
  }
}

// The issuer's account is looked up once, when the file is read: a name no account has is said in
// the log, since then only an issuer of our own account or the administrator's is trusted.
TEST(ImplantacaoTest, AnIssuerAccountThatDoesNotExistGetsOneErrorLine) {
#ifdef _WIN32
  // An account that comes with the system, so the lookup succeeds without any setup by the test.
  const std::string existente = "NT AUTHORITY\\LocalService";
#else
  const std::string existente = "nobody";
#endif
  struct Caso {
    std::string usuario;
    bool erro;
  };
  // An empty name counts as not configured and is not reported; only a name that is given and
  // can't be found gets the line.
  const Caso casos[] = {{existente, false}, {"", false}, {"conta-que-nao-existe", true}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.usuario);
    TempDir dir;
    const auto arquivo = dir / "Implantacao.ini";
    WriteWholeFile(arquivo, "[MONITOR]\nUSUARIO_EMISSOR=" + caso.usuario + "\n");
    LogDoTeste logDoTeste;
    // The name is kept as written even when no such account exists; the lookup adds a log line and
    // does not clear the field.
    EXPECT_EQ(TImplantacao::Carrega(arquivo, logDoTeste.Arquivo()).MONITOR.UsuarioEmissor, caso.usuario);
    const std::string log = logDoTeste.Conteudo();
    const std::string linha = "ERRO   : [TImplantacao                    ] USUARIO_EMISSOR de " +
                              platform::Utf8FromPath(arquivo) + " não é uma conta desta máquina: \"" + caso.usuario +
                              "\"";
    const auto primeira = log.find(linha);
    // As with the limits, this fails for a lacking line as well as for one too many, and prints
    // the whole log to show which.
    EXPECT_EQ(primeira != std::string::npos, caso.erro) << log;
    if (primeira != std::string::npos) {
      EXPECT_EQ(log.find(linha, primeira + 1), std::string::npos);
    }
  }
}

}  // namespace
