#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/Util.Clock.h"

// A token as granted to a client.
struct TTokenConcedido {
  std::string AccessToken;
  std::string Jti;
  int ExpiresIn = 0;  // seconds
};

// The access tokens granted by this run, kept only in memory: random values, a fixed lifetime,
// revoked on logoff. A token is valid up to and including its expiry instant.
class TRepositorioTokens {
 public:
  TRepositorioTokens(const Clock& relogio, int validadeSegundos);

  TTokenConcedido Emite();

  // Known, not revoked, not expired and, when `jti` is not empty, granted with that identifier.
  bool Valido(const std::string& accessToken, const std::string& jti = "") const;

  // True when the token was held (expired or not); it is unusable afterwards either way.
  bool Revoga(const std::string& accessToken);

 private:
  struct TRegistro {
    std::string Jti;
    TDateTime Expira = 0;
  };

  void DescartaVencidos(TDateTime agora);

  const Clock& vRelogio;
  const int vValidadeSegundos;
  mutable std::mutex vMutex;
  std::unordered_map<std::string, TRegistro> vTokens;
};
