#include "Fiscald.Servidor.h"

#include <string>

#include "Fiscald.Conexao.h"
#include "Fiscald.Respostas.h"
#include "platform/Platform.Memory.h"

namespace {

using std::chrono::milliseconds;

// Local clients send a request at once; this leaves room for a busy machine.
constexpr milliseconds kPrazoPedido = std::chrono::seconds(5);
// Once a request that brought more than this is answered, the free pages its many small blocks
// left inside the worker threads' arenas go back to the system, which glibc does not do by itself
// (measured: 32 bodies of 1 MB at once left the server 7 MB larger without this, 4 MB with it).
constexpr std::size_t kPedidoGrande = 256 * 1024;

milliseconds EmMilissegundos(time_t segundos, time_t microssegundos) {
  return std::chrono::duration_cast<milliseconds>(std::chrono::seconds(segundos) +
                                                  std::chrono::microseconds(microssegundos));
}

// The whole answer to a request refused before the HTTP layer saw it; the connection ends after it.
std::string RespostaDeRecusa(int status, std::string_view motivo, std::string_view descricao) {
  httplib::Response res;
  RespondeErro(res, status, "invalid_request", descricao);
  std::string texto = "HTTP/1.1 " + std::to_string(status) + " " + std::string(motivo) + "\r\n";
  for (const auto& [nome, valor] : res.headers) texto += nome + ": " + valor + "\r\n";
  texto += "Content-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n" + res.body;
  return texto;
}

}  // namespace

TServidorFiscald::TServidorFiscald(TLogFiscald& log) : vLog(log) {}

bool TServidorFiscald::process_and_close_socket(socket_t sock) {
  TConexaoCliente conexao(sock, {kCabecalhoMaximo, kPrazoPedido, EmMilissegundos(read_timeout_sec_, read_timeout_usec_),
                                 EmMilissegundos(write_timeout_sec_, write_timeout_usec_)});
  const milliseconds manterConexao = std::chrono::seconds(keep_alive_timeout_sec_);
  bool atendeu = false;
  for (std::size_t restantes = keep_alive_max_count_;
       restantes > 0 && svr_sock_ != INVALID_SOCKET && conexao.AguardaPedido(manterConexao); --restantes) {
    switch (conexao.RecebeCabecalho()) {
      case TConexaoCliente::TCabecalho::Completo:
        break;
      case TConexaoCliente::TCabecalho::GrandeDemais:
        vLog.Alerta("Requisição recusada com 431: cabeçalhos com mais de " + std::to_string(kCabecalhoMaximo) +
                    " bytes.");
        conexao.Encerra(
            RespostaDeRecusa(431, "Request Header Fields Too Large", "Cabeçalhos da requisição grandes demais."));
        return false;
      case TConexaoCliente::TCabecalho::Atrasado:
        vLog.Alerta("Requisição recusada com 408: não chegou inteira a tempo.");
        conexao.Encerra(RespostaDeRecusa(408, "Request Timeout", "A requisição não chegou inteira a tempo."));
        return false;
      case TConexaoCliente::TCabecalho::Interrompido:
        return atendeu;
    }
    bool fechada = false;
    atendeu =
        process_request(conexao, restantes == 1, fechada, [&conexao](httplib::Request&) { conexao.LiberaCorpo(); });
    if (conexao.BytesDoPedido() > kPedidoGrande) platform::ReleaseFreedMemory();
    if (!atendeu || fechada || conexao.LeituraFalhou()) break;
  }
  return atendeu;
}
