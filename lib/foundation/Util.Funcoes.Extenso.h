#pragma once

// Amounts in words.
class TFuncoesExtenso {
 public:
};
