#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// What one client may take of the server while sending a request.
struct TLimitesConexao {
  std::size_t CabecalhoMaximo;              // request line and header lines together
  std::chrono::milliseconds Prazo;          // to send a request whole, from its first byte
  std::chrono::milliseconds EsperaLeitura;  // of silence in the middle of a request
  std::chrono::milliseconds EsperaEscrita;
};

// One client connection as the HTTP layer reads it. The head of each request (request line and
// header lines) is first received here whole and within its size limit, so the HTTP layer never
// reads more head than that; the body is read afterwards. Every read of one request stops at the
// request's deadline, so a slow client cannot hold a worker for long.
class TConexaoCliente : public httplib::Stream {
 public:
  enum class TCabecalho { Completo, GrandeDemais, Atrasado, Interrompido };

  TConexaoCliente(std::intptr_t socket, TLimitesConexao limites);
  ~TConexaoCliente() override;

  TConexaoCliente(const TConexaoCliente&) = delete;
  TConexaoCliente& operator=(const TConexaoCliente&) = delete;

  // Waits up to `espera` for the next request to begin; false when the client sent nothing.
  bool AguardaPedido(std::chrono::milliseconds espera);

  // Receives the head of the request that has begun.
  TCabecalho RecebeCabecalho();

  // The HTTP layer has parsed the head: from now on it may read the body from the connection.
  void LiberaCorpo() { vSoCabecalho = false; }

  // Bytes received for the current request so far.
  std::size_t BytesDoPedido() const { return vBytesDoPedido; }

  // Whether the HTTP layer missed part of the current request (late, cut or beyond its head):
  // what follows on the connection cannot be told apart from a next request.
  bool LeituraFalhou() const { return vLeituraFalhou; }

  // Sends what is left to say and ends the connection. What the client is still sending is read
  // and dropped for a short while first: closing with unread data would reset the connection,
  // and the client could lose the answer before reading it.
  void Encerra(std::string_view ultimaResposta = {});

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  using httplib::Stream::write;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return static_cast<socket_t>(vSocket); }

 private:
  enum class TRecebimento { Recebeu, Atrasou, Terminou };

  TRecebimento Recebe(std::size_t maximo);
  std::size_t FimLegivel() const { return vSoCabecalho ? vFimCabecalho : vRecebido.size(); }

  std::intptr_t vSocket;
  TLimitesConexao vLimites;
  std::string vRecebido;  // received, read by the HTTP layer up to vLidos
  std::size_t vLidos = 0;
  std::size_t vFimCabecalho = 0;  // in vRecebido
  bool vSoCabecalho = false;      // reads stop at vFimCabecalho
  bool vEncerrada = false;
  bool vLeituraFalhou = false;
  std::size_t vBytesDoPedido = 0;
  std::chrono::steady_clock::time_point vPrazo;
};
