#include "Fiscald.Conexao.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Platform.Connections.h"

namespace {

using Relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kBlocoRecebimento = 16 * 1024;
// After a refusal the rest of the request is read and dropped, so that closing with unread bytes
// does not reset the connection before the client has read the answer. A client that stops
// sending for kDescarteOcioso is done; one that keeps sending is cut off after kDescarteMaximo.
// The pause, not a fixed total, decides: on a busy machine a client sending megabytes may need
// more than a second, and a fixed half second made it see a reset instead of the answer.
constexpr milliseconds kDescarteOcioso{500};
constexpr milliseconds kDescarteMaximo{5000};
// The line that ends the head: a line break followed by an empty line.
constexpr std::string_view kFimDoCabecalho = "\n\r\n";

milliseconds Ate(Relogio::time_point instante) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(instante - Relogio::now()));
}

}  // namespace

TConexaoCliente::TConexaoCliente(std::intptr_t socket, TLimitesConexao limites) : vSocket(socket), vLimites(limites) {}

TConexaoCliente::~TConexaoCliente() { Encerra(); }

bool TConexaoCliente::AguardaPedido(milliseconds espera) {
  vRecebido.erase(0, vLidos);
  vLidos = 0;
  vSoCabecalho = false;
  vLeituraFalhou = false;
  if (vRecebido.empty() && platform::WaitUntilReadable(vSocket, espera) != platform::WaitOutcome::Ready) return false;
  vPrazo = Relogio::now() + vLimites.Prazo;
  vBytesDoPedido = vRecebido.size();
  return true;
}

TConexaoCliente::TCabecalho TConexaoCliente::RecebeCabecalho() {
  std::size_t procuraDesde = 0;
  for (;;) {
    const std::size_t fim = vRecebido.find(kFimDoCabecalho, procuraDesde);
    if (fim != std::string::npos) {
      vFimCabecalho = fim + kFimDoCabecalho.size();
      vSoCabecalho = true;
      return vFimCabecalho <= vLimites.CabecalhoMaximo ? TCabecalho::Completo : TCabecalho::GrandeDemais;
    }
    if (vRecebido.size() >= vLimites.CabecalhoMaximo) return TCabecalho::GrandeDemais;
    procuraDesde = vRecebido.size() - std::min(vRecebido.size(), kFimDoCabecalho.size() - 1);
    switch (Recebe(vLimites.CabecalhoMaximo - vRecebido.size())) {
      case TRecebimento::Recebeu:
        break;
      case TRecebimento::Atrasou:
        return TCabecalho::Atrasado;
      case TRecebimento::Terminou:
        return TCabecalho::Interrompido;
    }
  }
}

// Appends at most `maximo` bytes, waiting no longer than the silence allowed and the request's deadline.
TConexaoCliente::TRecebimento TConexaoCliente::Recebe(std::size_t maximo) {
  if (Relogio::now() >= vPrazo) return TRecebimento::Atrasou;
  const milliseconds espera = std::min(vLimites.EsperaLeitura, Ate(vPrazo));
  switch (platform::WaitUntilReadable(vSocket, espera)) {
    case platform::WaitOutcome::Ready:
      break;
    case platform::WaitOutcome::TimedOut:
      return TRecebimento::Atrasou;
    case platform::WaitOutcome::Failed:
      return TRecebimento::Terminou;
  }
  const std::size_t antes = vRecebido.size();
  vRecebido.resize(antes + std::min(maximo, kBlocoRecebimento));
  const std::ptrdiff_t lidos = platform::Receive(vSocket, vRecebido.data() + antes, vRecebido.size() - antes);
  vRecebido.resize(antes + static_cast<std::size_t>(std::max<std::ptrdiff_t>(lidos, 0)));
  if (lidos <= 0) return TRecebimento::Terminou;
  vBytesDoPedido += static_cast<std::size_t>(lidos);
  return TRecebimento::Recebeu;
}

void TConexaoCliente::Encerra(std::string_view ultimaResposta) {
  if (vEncerrada) return;
  vEncerrada = true;
  if (!ultimaResposta.empty()) {
    write(ultimaResposta.data(), ultimaResposta.size());
    platform::EndSending(vSocket);
    std::array<char, kBlocoRecebimento> descarte;
    const auto limite = Relogio::now() + kDescarteMaximo;
    while (platform::WaitUntilReadable(vSocket, std::min(kDescarteOcioso, Ate(limite))) ==
               platform::WaitOutcome::Ready &&
           platform::Receive(vSocket, descarte.data(), descarte.size()) > 0) {}
  }
  platform::CloseConnection(vSocket);
}

bool TConexaoCliente::is_readable() const {
  return vLidos < FimLegivel() ||
         (!vSoCabecalho && platform::WaitUntilReadable(vSocket, std::min(vLimites.EsperaLeitura, Ate(vPrazo))) ==
                               platform::WaitOutcome::Ready);
}

bool TConexaoCliente::is_writable() const {
  return platform::WaitUntilWritable(vSocket, vLimites.EsperaEscrita) == platform::WaitOutcome::Ready;
}

// The HTTP layer reads the head byte by byte: it is served from what was received, never from
// the connection, so a head it reads differently cannot make it read on.
ssize_t TConexaoCliente::read(char* ptr, size_t size) {
  if (vLidos == vRecebido.size() && !vSoCabecalho) {
    vRecebido.clear();
    vLidos = 0;
    vLeituraFalhou = Recebe(kBlocoRecebimento) != TRecebimento::Recebeu;
  }
  const std::size_t n = std::min(size, FimLegivel() - vLidos);
  vLeituraFalhou = vLeituraFalhou || n == 0;
  if (vLeituraFalhou) return -1;
  std::memcpy(ptr, vRecebido.data() + vLidos, n);
  vLidos += n;
  return static_cast<ssize_t>(n);
}

ssize_t TConexaoCliente::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  return platform::Send(vSocket, ptr, size);
}

void TConexaoCliente::get_remote_ip_and_port(std::string& ip, int& port) const {
  const platform::ConnectionEnd ponta = platform::PeerEnd(vSocket);
  ip = ponta.Address;
  port = ponta.Port;
}

void TConexaoCliente::get_local_ip_and_port(std::string& ip, int& port) const {
  const platform::ConnectionEnd ponta = platform::LocalEnd(vSocket);
  ip = ponta.Address;
  port = ponta.Port;
}
