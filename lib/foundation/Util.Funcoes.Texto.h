#pragma once

// Text and numbers.
class TFuncoesTexto {
 public:
};
