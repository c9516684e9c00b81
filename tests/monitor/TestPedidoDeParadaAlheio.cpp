#include <unistd.h>

#include "PanelTest.h"
#include "ProcessoDeOutroUsuario.h"
#include "platform/Platform.Paths.h"

namespace {

// Anyone may be able to create the stop-request file where it is looked for; a request of another
// account neither stops the issuer and Oriel nor is removed, and is reported once.
TEST_F(PanelTest, AStopRequestOfAnotherUserIsIgnored) {
  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to give the file to another account";
  Cria();
  api.SetUrlBase(kEnderecoEmissor);
  const auto pedido = pasta / "pdvroot" / "finalizaemissor.txt";
  std::filesystem::create_directories(pedido.parent_path());
  WriteWholeFile(pedido, "");
  ASSERT_EQ(lchown(pedido.c_str(), ProcessoDeOutroUsuario::kNobody, ProcessoDeOutroUsuario::kNobody), 0);

  painel->tmrFinalizaEmissorTimer();
  painel->tmrFinalizaEmissorTimer();

  EXPECT_TRUE(std::filesystem::exists(pedido));
  EXPECT_EQ(api.Chamadas("FinalizaAPI"), 0);
  EXPECT_EQ(aplicacao.terminacoes, 0);
  EXPECT_EQ(
      log.Conta("Pedido de finalização ignorado: " + platform::Utf8FromPath(pedido) + " pertence a outro usuário."), 1);

  // The same file of ours is obeyed.
  ASSERT_EQ(lchown(pedido.c_str(), getuid(), getgid()), 0);
  painel->tmrFinalizaEmissorTimer();
  EXPECT_FALSE(std::filesystem::exists(pedido));
  EXPECT_EQ(aplicacao.terminacoes, 1);
}

}  // namespace
