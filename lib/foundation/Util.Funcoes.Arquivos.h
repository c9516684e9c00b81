#pragma once

// Files, paths and version numbers.
class TFuncoesArquivos {
 public:
};
