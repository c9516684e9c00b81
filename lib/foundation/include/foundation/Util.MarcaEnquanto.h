#pragma once

#include <atomic>

// Sets a flag for the length of a scope, clearing it on every way out.
class MarcaEnquanto {
 public:
  explicit MarcaEnquanto(std::atomic<bool>& pMarca) : vMarca(pMarca) { vMarca = true; }
  ~MarcaEnquanto() { vMarca = false; }
  MarcaEnquanto(const MarcaEnquanto&) = delete;
  MarcaEnquanto& operator=(const MarcaEnquanto&) = delete;

 private:
  std::atomic<bool>& vMarca;
};
