/*
 * Each path produces one kind of answer, with its sizes, status and text taken from the query, so
 * a test chooses the behaviour through the address it asks for. The constructor registers the
 * handlers, binds the port and starts the listening thread, and it returns once the server runs.
 * The destructor raises a flag that releases a stalled answer, then stops the server and joins the
 * thread.
 */
#pragma once

// A loopback server whose answers misbehave on purpose: bodies cut short, bodies without a
// declared length, answers that never finish. Port chosen by the system.

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

class ServidorDeCorpos {
 public:
  ServidorDeCorpos() {
    // Declares `declarado` bytes and sends `enviado` of them, then closes the connection.
    vServidor.Get("/cortado", [](const httplib::Request& pedido, httplib::Response& resposta) {
      const std::size_t declarado = std::stoul(pedido.get_param_value("declarado"));
      const std::size_t enviado = std::stoul(pedido.get_param_value("enviado"));
      // The provider is called again with the offset reached until the declared length is sent or
      // it returns false. With declarado=100000 and enviado=5000, the first call writes 5000 bytes
      // and the second, at offset 5000, gives up. The requests must keep enviado within declarado.
      resposta.set_content_provider(declarado, "application/octet-stream",
                                    [enviado](std::size_t inicio, std::size_t, httplib::DataSink& destino) {
                                      if (inicio >= enviado) return false;
                                      const std::string pedaco(enviado - inicio, 'c');
                                      return destino.write(pedaco.data(), pedaco.size());
                                    });
    });
    // `tamanho` bytes in chunks, without a declared length.
    vServidor.Get("/sem-tamanho", [](const httplib::Request& pedido, httplib::Response& resposta) {
      const std::size_t tamanho = std::stoul(pedido.get_param_value("tamanho"));
      // The count lives in the mutable lambda between calls. For 70000 bytes it sends 17 pieces of
      // 4096 (69632), then one of 368, and the next call ends the body with done().
      resposta.set_chunked_content_provider(
          "application/octet-stream",
          [tamanho, enviado = std::size_t{0}](std::size_t, httplib::DataSink& destino) mutable {
            if (enviado >= tamanho) {
              destino.done();
              return true;
            }
            const std::string pedaco(std::min<std::size_t>(4096, tamanho - enviado), 's');
            enviado += pedaco.size();
            return destino.write(pedaco.data(), pedaco.size());
          });
    });
    // A first piece, then nothing until the server ends.
    vServidor.Get("/parado", [this](const httplib::Request&, httplib::Response& resposta) {
      resposta.set_chunked_content_provider("text/plain", [this](std::size_t inicio, httplib::DataSink& destino) {
        // After the first byte the handler waits here, on the server's thread. It leaves when the
        // server is ending or when the client has gone, so an abandoned request does not hold its
        // thread.
        if (inicio == 0) return destino.write("p", 1);
        while (!vEncerrando && destino.is_writable()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
      });
    });
    vServidor.Get("/status", [](const httplib::Request& pedido, httplib::Response& resposta) {
      resposta.status = std::stoi(pedido.get_param_value("codigo"));
      resposta.set_content(pedido.get_param_value("corpo"), "text/plain");
    });
    // Binding happens before the thread starts, so the port is already known when the constructor
    // returns.
    vPorta = vServidor.bind_to_any_port("127.0.0.1");
    // The constructor then waits for the server to run, because a stop() that came before that
    // would have no effect and the join would not end.
    vLinha = std::thread([this] { vServidor.listen_after_bind(); });
    while (!vServidor.is_running()) std::this_thread::yield();
  }
  ~ServidorDeCorpos() {
    // The flag goes up before the join: a stalled answer with its client still connected would
    // otherwise keep the listening thread from finishing.
    vEncerrando = true;
    vServidor.stop();
    vLinha.join();
  }
  // The handlers and the thread hold `this`, so the object must stay where it was built.
  ServidorDeCorpos(const ServidorDeCorpos&) = delete;
  ServidorDeCorpos& operator=(const ServidorDeCorpos&) = delete;

  int Porta() const { return vPorta; }
  // The target is appended as it is, so it must start with a slash and bring its query already
  // encoded.
  std::string Endereco(const std::string& pAlvo) const { return "http://127.0.0.1:" + std::to_string(vPorta) + pAlvo; }

 private:
  httplib::Server vServidor;
  std::atomic<bool> vEncerrando{false};
  int vPorta = 0;
  std::thread vLinha;
};
