// The issuer's parts that run without a server: token store, authorization headers, options,
// state file reading.
#include <gtest/gtest.h>

#include "Fiscald.Autenticacao.h"
#include "Fiscald.Estado.h"
#include "Fiscald.Opcoes.h"
#include "Fiscald.Tokens.h"
#include "ManualClock.h"
#include "TempDir.h"

namespace {

TEST(TokenRepository, ATokenIsValidUpToItsExpiryInstantInclusive) {
  ManualClock relogio(EncodeDateTime({2026, 3, 10, 9, 0, 0, 0}));
  // The lifetime is 60 seconds. Advancing exactly 60 lands on the expiry instant, which still
  // counts as valid, and one more millisecond ends it.
  TRepositorioTokens tokens(relogio, 60);
  const TTokenConcedido token = tokens.Emite();
  EXPECT_EQ(token.ExpiresIn, 60);
  EXPECT_TRUE(tokens.Valido(token.AccessToken));
  relogio.Advance(std::chrono::seconds(60));
  EXPECT_TRUE(tokens.Valido(token.AccessToken, token.Jti));
  relogio.Advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(tokens.Valido(token.AccessToken));
}

TEST(TokenRepository, RevocationAndIdentifierMismatchInvalidate) {
  ManualClock relogio(EncodeDateTime({2026, 3, 10, 9, 0, 0, 0}));
  TRepositorioTokens tokens(relogio, 3600);
  const TTokenConcedido primeiro = tokens.Emite();
  const TTokenConcedido segundo = tokens.Emite();
  EXPECT_NE(primeiro.AccessToken, segundo.AccessToken);
  EXPECT_NE(primeiro.Jti, segundo.Jti);
  // Both values were granted, but not together: a token is valid only with its own identifier.
  EXPECT_FALSE(tokens.Valido(primeiro.AccessToken, segundo.Jti));
  EXPECT_FALSE(tokens.Valido(""));

  EXPECT_TRUE(tokens.Revoga(primeiro.AccessToken));
  EXPECT_FALSE(tokens.Valido(primeiro.AccessToken));
  // The return value tells whether there was a token to revoke, so the second call answers false.
  // The other token is not affected.
  EXPECT_FALSE(tokens.Revoga(primeiro.AccessToken));
  EXPECT_TRUE(tokens.Valido(segundo.AccessToken, segundo.Jti));
}

TEST(Authentication, ReadsBasicCredentialsOnlyFromAWellFormedHeader) {
  // An empty Esperado means the header must be refused. The scheme word is accepted in lower case
  // too, and the decoded text is split at its first colon: "u:p:q" gives user "u" and password
  // "p:q". A lone colon is well formed and gives two empty strings.
  struct {
    const char* Cabecalho;
    std::optional<std::pair<std::string, std::string>> Esperado;
  } const kCasos[] = {
      {"Basic dXNlcjpwYXNz", std::pair<std::string, std::string>{"user", "pass"}},
      {"basic dXNlcjpwYXNz", std::pair<std::string, std::string>{"user", "pass"}},
      {"Basic dTpwOnE=", std::pair<std::string, std::string>{"u", "p:q"}},  // the password may hold ':'
      {"Basic Og==", std::pair<std::string, std::string>{"", ""}},
      {"Basic dXNlcnBhc3M=", std::nullopt},  // no ':'
      {"Basic dXNl*jpwYXNz", std::nullopt},  // not base64
      {"Basic ", std::nullopt},
      {"Basic", std::nullopt},
      {"Bearer dXNlcjpwYXNz", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& caso : kCasos) {
    SCOPED_TRACE(caso.Cabecalho);
    const auto lido = LeAutenticacaoBasica(caso.Cabecalho);
    // This must be an ASSERT: the lines below read through Esperado whenever lido has a value,
    // which is undefined if Esperado is empty.
    ASSERT_EQ(lido.has_value(), caso.Esperado.has_value());
    if (lido) {
      EXPECT_EQ(lido->Usuario, caso.Esperado->first);
      EXPECT_EQ(lido->Senha, caso.Esperado->second);
    }
  }
}

TEST(Authentication, ReadsTheBearerTokenOnlyInTheFormClientsSend) {
  // Unlike the Basic scheme, the word Bearer must match in letter case. It takes exactly one space
  // and a token that is not empty, with nothing after it.
  EXPECT_EQ(LeTokenBearer("Bearer abc123"), "abc123");
  EXPECT_EQ(LeTokenBearer("bearer abc123"), std::nullopt);
  EXPECT_EQ(LeTokenBearer("BEARER abc123"), std::nullopt);
  EXPECT_EQ(LeTokenBearer("Bearer  abc123"), std::nullopt);
  EXPECT_EQ(LeTokenBearer("Bearer abc123 "), std::nullopt);
  EXPECT_EQ(LeTokenBearer("Bearer "), std::nullopt);
  EXPECT_EQ(LeTokenBearer("Bearerabc"), std::nullopt);
  EXPECT_EQ(LeTokenBearer("Basic abc123"), std::nullopt);
}

TEST(Authentication, AnEmptyConfiguredSecretNeverMatches) {
  EXPECT_TRUE(SegredoConfere("abcd@123", "abcd@123"));
  // The wrong values are one character short, one character long and different in the last
  // character alone, so a comparison of just a prefix or just the length would fail here.
  EXPECT_FALSE(SegredoConfere("abcd@12", "abcd@123"));
  EXPECT_FALSE(SegredoConfere("abcd@1234", "abcd@123"));
  EXPECT_FALSE(SegredoConfere("abcd@124", "abcd@123"));
  // The two strings are equal and are refused all the same, so a secret left unset cannot be
  // matched by sending an empty one.
  EXPECT_FALSE(SegredoConfere("", ""));
}

TEST(Options, CommandLineOverridesSettingsFileOverridesDefaults) {
  TempDir pasta;
  // The folder has no fiscald.ini yet, so these are the built-in defaults.
  const TOpcoesFiscald padrao = MontaOpcoes(LeArgumentos({}), pasta.path());
  EXPECT_EQ(padrao.Porta, 8080);
  EXPECT_EQ(padrao.CaminhoBase, "/nfceapi");
  EXPECT_EQ(padrao.ValidadeTokenSegundos, 3600);
  EXPECT_EQ(padrao.Pasta, pasta.path());

  // Key names are read in either letter case and with or without spaces around the equals sign.
  // The slash at the end of the base path is dropped.
  WriteWholeFile(pasta / "fiscald.ini", "[servidor]\nporta = 9090\nCAMINHO_BASE=/api-ini/\nVALIDADE_TOKEN=600\n");
  const TOpcoesFiscald doArquivo = MontaOpcoes(LeArgumentos({}), pasta.path());
  EXPECT_EQ(doArquivo.Porta, 9090);
  EXPECT_EQ(doArquivo.CaminhoBase, "/api-ini");
  EXPECT_EQ(doArquivo.ValidadeTokenSegundos, 600);

  const TOpcoesFiscald daLinha =
      MontaOpcoes(LeArgumentos({"--port=0", "--base-path", "/", "--token-lifetime", "5"}), pasta.path());
  EXPECT_EQ(daLinha.Porta, 0);
  EXPECT_EQ(daLinha.CaminhoBase, "");
  EXPECT_EQ(daLinha.ValidadeTokenSegundos, 5);
}

TEST(Options, NormalizesTheBasePath) {
  // The result begins with one slash and ends without any, while inner slashes stay. The root
  // becomes an empty string, so a route can be appended directly.
  const std::pair<const char*, const char*> kCasos[] = {
      {"/nfceapi", "/nfceapi"}, {"nfceapi", "/nfceapi"}, {"/nfceapi//", "/nfceapi"}, {"/", ""}, {"", ""},
      {"/a/b/", "/a/b"},
  };
  for (const auto& [entrada, esperado] : kCasos) EXPECT_EQ(NormalizaCaminhoBase(entrada), esperado) << entrada;
}

TEST(State, ReadsMissingKeysAsDefaultsAndRefusesWrongKinds) {
  const TEstadoEmissor lido = EstadoDeJson(R"({"versao":"3.1","filiais":[{"cnpj":"1"}]})");
  EXPECT_EQ(lido.Versao, "3.1");
  EXPECT_FALSE(lido.ProcessosEmExecucao);
  ASSERT_EQ(lido.Filiais.size(), 1u);
  EXPECT_EQ(lido.Filiais[0].Cnpj, "1");
  EXPECT_EQ(lido.Filiais[0].QuantidadeNotasContingencia, 0);

  // The refused texts are a list at the top level, JSON cut short and values of the wrong kind at
  // each depth. Missing keys get defaults, but a wrong kind is never converted.
  for (const char* ruim : {"[]", "{", R"({"processosEmExecucao":"sim"})", R"({"filiais":[1]})",
                           R"({"filiais":[{"statusEmissao":"1"}]})"}) {
    EXPECT_ANY_THROW(EstadoDeJson(ruim)) << ruim;
  }
  const TEstadoEmissor demonstracao = EstadoDemonstracao();
  // Writing, reading and writing again must give the same text as writing once.
  EXPECT_EQ(EstadoParaJson(EstadoDeJson(EstadoParaJson(demonstracao))), EstadoParaJson(demonstracao));
}

TEST(State, DaysToCertificateExpiry) {
  // The time is 15:30, yet a certificate that expires on this day gives 0: the count is in
  // calendar days. For 01/01/2027 it is 14 days to 31/12 plus 1, which makes 15. A past date gives
  // a negative number, and text that is not exactly a real dd/mm/yyyy date gives no number.
  const TDateTime hoje = EncodeDateTime({2026, 12, 17, 15, 30, 0, 0});
  const std::pair<const char*, std::optional<int>> kCasos[] = {
      {"17/12/2026", 0},
      {"18/12/2026", 1},
      {"01/01/2027", 15},
      {"16/12/2026", -1},
      {"31/02/2027", std::nullopt},
      {"2027-01-01", std::nullopt},
      {"", std::nullopt},
      {"01/01/2027x", std::nullopt},
  };
  for (const auto& [texto, esperado] : kCasos) {
    TFilial filial;
    filial.VencimentoCertificado = texto;
    EXPECT_EQ(filial.DiasParaVencimento(hoje), esperado) << texto;
  }
}

}  // namespace
