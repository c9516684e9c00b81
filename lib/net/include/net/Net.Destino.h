#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Where the body of a transfer goes as it arrives.
class IDestinoCorpo {
 public:
  virtual ~IDestinoCorpo() = default;
  // Takes the next piece of the body; false ends the transfer at once.
  virtual bool Recebe(std::string_view pPedaco) = 0;
};

// The body kept in memory.
class TCorpoEmMemoria : public IDestinoCorpo {
 public:
  bool Recebe(std::string_view pPedaco) override;
  std::string& Texto() { return vTexto; }

 private:
  std::string vTexto;
};

// The body written to an open file, which stays the caller's.
class TCorpoEmArquivo : public IDestinoCorpo {
 public:
  explicit TCorpoEmArquivo(std::FILE* pArquivo) : vArquivo(pArquivo) {}
  bool Recebe(std::string_view pPedaco) override;

 private:
  std::FILE* vArquivo;
};

// A body thrown away as it arrives.
class TCorpoDescartado : public IDestinoCorpo {
 public:
  bool Recebe(std::string_view) override { return true; }
};
