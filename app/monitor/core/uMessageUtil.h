#pragma once

#include <string>

enum class TTipoMensagem { Alerta, Erro, Informacao, Pergunta };

// Default button of a question.
enum class TBotaoMensagem { Sim, Nao };

// A control that takes the focus after a box closes.
class TComponenteFoco {
 public:
  virtual ~TComponenteFoco() = default;
  virtual bool PodeReceberFoco() const = 0;
  virtual void RecebeFoco() = 0;
};

// Shows one modal box with the platform's standard caption and icon for its kind (OK button;
// Yes and No for a question). Texts may hold "\r" as line breaks.
class IMessageBackend {
 public:
  virtual ~IMessageBackend() = default;
  // For a question: true only when Yes was chosen. Other kinds return true.
  virtual bool Exibe(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem pBotaoPadrao) = 0;
};

// The message boxes of Oriel's windows. Without an installed back end (no display) no box is shown
// and a question counts as answered Yes.
class TMessageUtil {
 public:
  static bool Alerta(const std::string& pAlerta, TComponenteFoco* pComponenteFoco = nullptr);
  static bool Erro(const std::string& pErro, TComponenteFoco* pComponenteFoco = nullptr);
  static bool Informacao(const std::string& pInformacao, TComponenteFoco* pComponenteFoco = nullptr);
  static bool Pergunta(const std::string& pPergunta, TComponenteFoco* pComponenteFoco = nullptr,
                       TBotaoMensagem pBotaoFocado = TBotaoMensagem::Sim);
  static bool Pergunta(const std::string& pPergunta, TBotaoMensagem mbDefault,
                       TComponenteFoco* pComponenteFoco = nullptr);

  // Installed once by the program when it has a display; nullptr removes it. The back end must
  // outlive its installation.
  static void InstalaBackend(IMessageBackend* pBackend);

 private:
  static bool Mostra(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem pBotaoPadrao,
                     TComponenteFoco* pComponenteFoco);
};
