#pragma once

#include <QPointer>
#include <QWidget>

#include "uMessageUtil.h"

// Oriel's message boxes drawn by Qt: modal, with the standard caption and icon of their kind.
class TMessageBackendQt : public IMessageBackend {
 public:
  bool Exibe(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem pBotaoPadrao) override;
};

// A Qt control that takes the focus back after a box closes, if it still exists and can take it.
class TComponenteFocoQt : public TComponenteFoco {
 public:
  explicit TComponenteFocoQt(QWidget* pControle) : vControle(pControle) {}
  bool PodeReceberFoco() const override;
  void RecebeFoco() override;

 private:
  QPointer<QWidget> vControle;
};
