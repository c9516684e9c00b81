/*
 * Runs real transfers against a loopback server and checks how each one ends, what it reports and
 * what reached the sink. A test sets the address and any limits, status rule or cancel switch, and
 * then calls Executa with a sink that keeps, stores, refuses or reacts to the pieces. The outcomes
 * cover whole and cut bodies, size and time limits, refused statuses, a refusing sink and
 * cancellation. The server is declared before the transfer, so it outlives it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "ServidorDeCorpos.h"
#include "TempDir.h"
#include "net/Net.Conexoes.h"
#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"
#include "platform/Platform.Files.h"

namespace {

struct CasoCorpo {
  const char* nome;
  std::string alvo;
  std::uint64_t limite;  // 0: none
  TFimTransferencia fim;
  // An upper bound, since the way an undeclared body is split into pieces decides how much arrives
  // before the limit stops it.
  std::uint64_t recebidosNoMaximo;
};

void PrintTo(const CasoCorpo& caso, std::ostream* saida) { *saida << caso.nome; }

class TransferBodyTest : public ::testing::TestWithParam<CasoCorpo> {};

// A body ends the transfer as complete only when it arrived whole and within the limit; a body
// declared larger than the limit is refused before any byte reaches the sink.
TEST_P(TransferBodyTest, EndsAsTheBodyArrived) {
  const CasoCorpo& caso = GetParam();
  ServidorDeCorpos servidor;
  TTransferenciaHttp transferencia;
  transferencia.DefineEndereco(servidor.Endereco(caso.alvo));
  // The total time keeps a body that never ends from hanging the run. Limits not named here keep
  // their defaults.
  transferencia.DefineLimites({.Total = std::chrono::seconds(20), .TamanhoMaximoCorpo = caso.limite});
  TCorpoEmMemoria corpo;
  const TResultadoTransferencia resultado = transferencia.Executa(corpo);
  EXPECT_EQ(resultado.Fim, caso.fim) << resultado.Erro;
  EXPECT_LE(corpo.Texto().size(), caso.recebidosNoMaximo);
  // The reported count must match what the sink holds, also when the transfer was cut or refused.
  EXPECT_EQ(resultado.Recebidos, corpo.Texto().size());
  if (caso.fim == TFimTransferencia::Falhou) {
    EXPECT_FALSE(resultado.Erro.empty());
  }
}

// The limit is inclusive: 100000 declared bytes pass a limit of 100000, while 99999 refuses them
// with nothing delivered. Without a declared length, 300000 bytes against 100000 are found out on
// the way, so up to 100000 may already be in the sink.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferBodyTest,
    ::testing::Values(CasoCorpo{"Whole", "/cortado?declarado=1000&enviado=1000", 0, TFimTransferencia::Concluida, 1000},
                      CasoCorpo{"CutShort", "/cortado?declarado=100000&enviado=5000", 0, TFimTransferencia::Falhou,
                                5000},
                      CasoCorpo{"DeclaredAboveTheLimit", "/cortado?declarado=100000&enviado=100000", 99999,
                                TFimTransferencia::ExcedeuLimite, 0},
                      CasoCorpo{"DeclaredAtTheLimit", "/cortado?declarado=100000&enviado=100000", 100000,
                                TFimTransferencia::Concluida, 100000},
                      CasoCorpo{"UndeclaredAboveTheLimit", "/sem-tamanho?tamanho=300000", 100000,
                                TFimTransferencia::ExcedeuLimite, 100000},
                      CasoCorpo{"UndeclaredWithinTheLimit", "/sem-tamanho?tamanho=300000", 300000,
                                TFimTransferencia::Concluida, 300000}),
    [](const auto& parametro) { return std::string(parametro.param.nome); });

TEST(TransferenciaHttpTest, OnlyASuccessBodyReachesTheSinkWhenAsked) {
  ServidorDeCorpos servidor;
  struct Caso {
    int status;
    TFimTransferencia fim;
  };
  // The redirect counts as a refusal like the errors do, and its own status, 302, must still be
  // reported.
  for (const Caso caso : {Caso{200, TFimTransferencia::Concluida}, Caso{404, TFimTransferencia::StatusRecusado},
                          Caso{302, TFimTransferencia::StatusRecusado}, Caso{500, TFimTransferencia::StatusRecusado}}) {
    TTransferenciaHttp transferencia;
    transferencia.DefineEndereco(servidor.Endereco("/status?codigo=" + std::to_string(caso.status) + "&corpo=pagina"));
    transferencia.CorpoSomenteDeSucesso();
    TCorpoEmMemoria corpo;
    const TResultadoTransferencia resultado = transferencia.Executa(corpo);
    EXPECT_EQ(resultado.Fim, caso.fim) << caso.status;
    EXPECT_EQ(resultado.Status, caso.status);
    // The server sends "pagina" with each status, so an empty sink shows that the body was
    // withheld and not that there was none.
    EXPECT_EQ(corpo.Texto(), caso.status == 200 ? "pagina" : "") << caso.status;
  }
}

TEST(TransferenciaHttpTest, ASinkThatRefusesEndsTheTransfer) {
  struct Recusa : IDestinoCorpo {
    bool Recebe(std::string_view) override { return false; }
  } corpo;
  ServidorDeCorpos servidor;
  TTransferenciaHttp transferencia;
  transferencia.DefineEndereco(servidor.Endereco("/sem-tamanho?tamanho=300000"));
  const TResultadoTransferencia resultado = transferencia.Executa(corpo);
  EXPECT_EQ(resultado.Fim, TFimTransferencia::DestinoRecusou);
  // Bytes offered but refused do not count as received.
  EXPECT_EQ(resultado.Recebidos, 0u);
}

TEST(TransferenciaHttpTest, TheBodyGoesWholeIntoAFile) {
  ServidorDeCorpos servidor;
  TempDir pasta;
  const std::filesystem::path caminho = pasta.path() / "corpo.bin";
  std::FILE* arquivo = platform::OpenFileStream(caminho, "wb");
  ASSERT_NE(arquivo, nullptr);
  TTransferenciaHttp transferencia;
  // At 4096 bytes a piece this body takes 18 writes, so the file also shows that the pieces are
  // joined in order.
  transferencia.DefineEndereco(servidor.Endereco("/sem-tamanho?tamanho=70000"));
  TCorpoEmArquivo corpo(arquivo);
  const TResultadoTransferencia resultado = transferencia.Executa(corpo);
  // The test opened the stream and closes it. Closing flushes its buffer, so the file has to be
  // read after this.
  std::fclose(arquivo);
  EXPECT_TRUE(resultado.Concluida());
  EXPECT_EQ(platform::ReadFileContent(caminho), std::string(70000, 's'));
}

// A cancel switch set before the transfer ends it at once; set while the answer stalls, within
// about a second.
TEST(TransferenciaHttpTest, TheCancelSwitchEndsTheTransfer) {
  ServidorDeCorpos servidor;
  // With true, the switch is already on when the transfer starts. With false, the sink turns it on
  // at the first byte, after which the server sends nothing more that could wake the transfer.
  for (const bool antes : {true, false}) {
    std::atomic<bool> cancelada{antes};
    TTransferenciaHttp transferencia;
    transferencia.DefineEndereco(servidor.Endereco("/parado"));
    transferencia.CancelaCom(cancelada);
    struct CancelaNoPrimeiro : IDestinoCorpo {
      // A local class cannot use the enclosing function's variables, so the switch comes in by
      // pointer, set before Executa.
      std::atomic<bool>* sinal;
      bool Recebe(std::string_view) override {
        *sinal = true;
        // Accepts the piece, since a false here would end the transfer as DestinoRecusou and hide
        // the cancellation.
        return true;
      }
    } corpo;
    corpo.sinal = &cancelada;
    EXPECT_EQ(transferencia.Executa(corpo).Fim, TFimTransferencia::Cancelada) << "antes=" << antes;
  }
}

TEST(TransferenciaHttpTest, AStalledAnswerEndsAtTheTimeLimit) {
  ServidorDeCorpos servidor;
  TTransferenciaHttp transferencia;
  transferencia.DefineEndereco(servidor.Endereco("/parado"));
  // The server would stall for as long as the client stays, so this limit of 300 ms is what ends
  // the transfer.
  transferencia.DefineLimites({.Total = std::chrono::milliseconds(300)});
  TCorpoEmMemoria corpo;
  const TResultadoTransferencia resultado = transferencia.Executa(corpo);
  EXPECT_EQ(resultado.Fim, TFimTransferencia::Falhou);
  // A failed transfer does not take back what it delivered, so callers must look at the result
  // before using the body.
  EXPECT_EQ(corpo.Texto(), "p");
}

}  // namespace
