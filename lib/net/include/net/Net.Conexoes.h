#pragma once

#include <mutex>
#include <vector>

// Transfer handles kept between transfers with the connections they hold open. A transfer borrows
// one for itself alone (libcurl lets one thread at a time use a handle) and gives it back; they
// close when this object goes.
class TConjuntoConexoes {
 public:
  TConjuntoConexoes() = default;
  ~TConjuntoConexoes();
  TConjuntoConexoes(const TConjuntoConexoes&) = delete;
  TConjuntoConexoes& operator=(const TConjuntoConexoes&) = delete;

  // An idle handle (a CURL*), or null when none is idle.
  void* Empresta();
  // Takes a handle back after its transfer, or frees it when enough are idle.
  void Devolve(void* pHandle);

 private:
  std::mutex vMutex;
  std::vector<void*> vOciosos;  // guarded by vMutex
};
