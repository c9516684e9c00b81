#pragma once

// A loopback HTTPS server for download tests, with a certificate of the test CA for 127.0.0.1
// unless told otherwise, and TLS versions the test can narrow.

#include <httplib.h>
#include <openssl/ssl.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Platform.Paths.h"

// The protocol versions a server offers; 0: the library's default.
struct VersoesTls {
  int Minima = 0;
  int Maxima = 0;
};

class ServidorHttpsTeste {
 public:
  ServidorHttpsTeste(const std::filesystem::path& certificado, const std::filesystem::path& chave,
                     VersoesTls versoes = {})
      : servidor_(platform::Utf8FromPath(certificado).c_str(), platform::Utf8FromPath(chave).c_str()) {
    SSL_CTX* contexto = servidor_.ssl_context();
    if (versoes.Minima != 0 && versoes.Minima < TLS1_2_VERSION) {
      // Old protocol versions are refused at the default security level; this server must really offer them.
      SSL_CTX_set_security_level(contexto, 0);
      SSL_CTX_set_cipher_list(contexto, "DEFAULT:@SECLEVEL=0");
    }
    if (versoes.Minima != 0) SSL_CTX_set_min_proto_version(contexto, versoes.Minima);
    if (versoes.Maxima != 0) SSL_CTX_set_max_proto_version(contexto, versoes.Maxima);
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::yield();
  }

  ~ServidorHttpsTeste() {
    Libera();
    servidor_.stop();
    if (thread_.joinable()) thread_.join();
  }

  ServidorHttpsTeste(const ServidorHttpsTeste&) = delete;
  ServidorHttpsTeste& operator=(const ServidorHttpsTeste&) = delete;

  // Windows' TLS (Schannel) matches only a host name against the certificate's names, never an
  // address: there the certificate's "DNS:localhost" is what it checks.
  std::string Url(const std::string& caminho) const {
#ifdef _WIN32
    return "https://localhost:" + std::to_string(porta_) + caminho;
#else
    return "https://127.0.0.1:" + std::to_string(porta_) + caminho;
#endif
  }

  // `conteudo` with status 200 for GET `caminho`.
  void Publica(const std::string& caminho, std::string conteudo) {
    servidor_.Get(caminho, [conteudo = std::move(conteudo)](const httplib::Request&, httplib::Response& resposta) {
      resposta.set_content(conteudo, "application/octet-stream");
    });
  }

  void Responde(const std::string& caminho, int status, std::string corpo,
                std::function<void(httplib::Response&)> ajuste = {}) {
    servidor_.Get(caminho, [=](const httplib::Request&, httplib::Response& resposta) {
      resposta.status = status;
      resposta.set_content(corpo, "text/plain");
      if (ajuste) ajuste(resposta);
    });
  }

  // Announces `tamanho` bytes, sends `enviados` of them and then holds the connection silent
  // until the server goes away.
  void Trava(const std::string& caminho, std::size_t tamanho, std::size_t enviados) {
    servidor_.Get(caminho, [this, tamanho, enviados](const httplib::Request&, httplib::Response& resposta) {
      resposta.set_content_provider(tamanho, "application/octet-stream",
                                    [this, enviados](std::size_t deslocamento, std::size_t, httplib::DataSink& saida) {
                                      if (deslocamento < enviados) {
                                        const std::string parte(enviados - deslocamento, 'x');
                                        return saida.write(parte.data(), parte.size());
                                      }
                                      std::unique_lock trava(mutex_);
                                      liberado_.wait(trava, [this] { return liberar_; });
                                      return false;
                                    });
    });
  }

 private:
  void Libera() {
    std::lock_guard trava(mutex_);
    liberar_ = true;
    liberado_.notify_all();
  }

  httplib::SSLServer servidor_;
  int porta_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable liberado_;
  bool liberar_ = false;
};
