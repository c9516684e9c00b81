/*
 * Keeps up to eight idle libcurl handles under a mutex, lending the most recently returned first
 * and freeing those that find the list full.
 */
#include "net/Net.Conexoes.h"

#include <curl/curl.h>

namespace {

constexpr std::size_t kMaximoOciosos = 8;

}  // namespace

TConjuntoConexoes::~TConjuntoConexoes() {
  for (void* handle : vOciosos) curl_easy_cleanup(static_cast<CURL*>(handle));
}

void* TConjuntoConexoes::Empresta() {
  std::lock_guard lock(vMutex);
  if (vOciosos.empty()) return nullptr;
  void* handle = vOciosos.back();
  vOciosos.pop_back();
  return handle;
}

void TConjuntoConexoes::Devolve(void* pHandle) {
  {
    std::lock_guard lock(vMutex);
    if (vOciosos.size() < kMaximoOciosos) {
      vOciosos.push_back(pHandle);
      return;
    }
  }
  // Runs outside the lock, since closing connections can take time and would hold up other
  // borrowers.
  curl_easy_cleanup(static_cast<CURL*>(pHandle));
}
