/*
 * Checks the two connectivity calls of TFuncoes against a scripted local server, so the outcome
 * does not depend on a real network. The tests register the answers first, then call with the
 * server's address, and one of them reads the recorded request back. VerificaConectividade judges
 * by exact status, while VerificaConexaoInternet can also run without an address and then uses the
 * site given to the constructor. The last test covers the setting that holds such a site and its
 * default.
 */
#include <gtest/gtest.h>

#include "LogDoTeste.h"
#include "PortaLivre.h"
#include "ScriptedHttpServer.h"
#include "TempDir.h"
#include "helpers/Util.Funcoes.h"
#include "foundation/Util.Implantacao.h"

namespace {

TEST(FuncoesConectividadeTest, AnAddressIsReachableOnlyWhenItAnswers200Or300) {
  ScriptedHttpServer servidor;
  // The accepted set is two exact codes, not the 2xx range: 204 is a success in HTTP and still has
  // to give false here.
  const struct {
    int Status;
    bool Esperado;
  } casos[] = {{200, true}, {300, true}, {204, false}, {404, false}, {500, false}};
  for (const auto& caso : casos) {
    servidor.Answer("/s" + std::to_string(caso.Status), caso.Status, "corpo", "text/plain");
    EXPECT_EQ(TFuncoes::get().VerificaConectividade(servidor.BaseUrl("/s" + std::to_string(caso.Status))),
              caso.Esperado)
        << caso.Status;
  }
  const RecordedRequest pedido = servidor.RequestsTo("/s200").front();
  EXPECT_EQ(pedido.method, "GET");
  EXPECT_EQ(pedido.Header("User-Agent"), "InetURL:/1.0");
  EXPECT_EQ(pedido.Header("Cache-Control"), "no-cache");
}

TEST(FuncoesConectividadeTest, ARedirectIsFollowedToItsAnswer) {
  ScriptedHttpServer servidor;
  servidor.Answer("/novo", 200, "ok", "text/plain");
  // 302 is not an accepted status itself, so true can only come from following Location to the 200
  // of the second path.
  servidor.Answer("/antigo", ScriptedAnswer{302, "", "text/plain", {{"Location", servidor.BaseUrl("/novo")}}});
  EXPECT_TRUE(TFuncoes::get().VerificaConectividade(servidor.BaseUrl("/antigo")));
  EXPECT_TRUE(TFuncoes::get().VerificaConexaoInternet(servidor.BaseUrl("/antigo")));
}

TEST(FuncoesConectividadeTest, NothingListeningOrNoAddressIsNoConnection) {
  // The port has to stay unused until both calls have run, or the refused connection would turn
  // into an answer.
  const std::string semNinguem = "http://127.0.0.1:" + std::to_string(PortaLivre()) + "/";
  EXPECT_FALSE(TFuncoes::get().VerificaConectividade(semNinguem));
  EXPECT_FALSE(TFuncoes::get().VerificaConexaoInternet(semNinguem));
  EXPECT_FALSE(TFuncoes::get().VerificaConectividade(""));
  EXPECT_FALSE(TFuncoes::get().VerificaConectividade("file:///etc/passwd"));
}

TEST(FuncoesConectividadeTest, TheInternetCheckSucceedsForAnAnswerWithoutError) {
  ScriptedHttpServer servidor;
  servidor.Answer("/", 200, "<html></html>", "text/html");
  servidor.Answer("/faltando", 404, "", "text/plain");
  EXPECT_TRUE(TFuncoes::get().VerificaConexaoInternet(servidor.BaseUrl("/")));
  EXPECT_FALSE(TFuncoes::get().VerificaConexaoInternet(servidor.BaseUrl("/faltando")));
}

TEST(FuncoesConectividadeTest, TheInternetCheckWithoutAnAddressAsksTheSiteItWasGiven) {
  ScriptedHttpServer servidor;
  servidor.Answer("/", 200, "<html></html>", "text/html");
  EXPECT_TRUE(TFuncoes(servidor.BaseUrl("/")).VerificaConexaoInternet());
  // One recorded request shows that the call went to the constructor's address and asked once.
  EXPECT_EQ(servidor.RequestsTo("/").size(), 1u);
  EXPECT_FALSE(TFuncoes("http://127.0.0.1:" + std::to_string(PortaLivre()) + "/").VerificaConexaoInternet());
}

TEST(FuncoesConectividadeTest, TheInternetSiteIsADeploymentSettingWithAPublicDefault) {
  TempDir pasta;
  LogDoTeste log;
  WriteWholeFile(pasta / "Implantacao.ini", "[MONITOR]\nSITE_INTERNET=http://127.0.0.1:1/\n");
  EXPECT_EQ(TImplantacao::Carrega(pasta / "Implantacao.ini", log.Arquivo()).MONITOR.SiteInternet,
            "http://127.0.0.1:1/");
  // Rewriting the file with the section but without the key separates a missing key from a missing
  // section.
  WriteWholeFile(pasta / "Implantacao.ini", "[MONITOR]\n");
  EXPECT_EQ(TImplantacao::Carrega(pasta / "Implantacao.ini", log.Arquivo()).MONITOR.SiteInternet, SiteInternetPadrao());
  EXPECT_TRUE(SiteInternetPadrao().starts_with("http://"));
}

}  // namespace
