#pragma once

#include <QIcon>

#include "Model.SituacaoEmissor.h"

// Pictures drawn by the program itself, so it ships no image files.

// Notification-area pictures by index: 0 starting, 1 unavailable, 2 on-line.
constexpr int kIconeIniciando = 0;
constexpr int kIconeIndisponivel = 1;
constexpr int kIconeOnLine = 2;
constexpr int kQuantidadeIconesBandeja = 3;
QIcon IconeBandeja(int indice);
// The same picture with the colour of the issuer's state as the operator is told it.
QIcon IconeSituacao(TSituacaoEmissor situacao);

// Small pictures of the settings dialog's buttons.
enum class TImagemBotao { Confirmar, Cancelar, Testar };
QIcon ImagemBotao(TImagemBotao imagem);
