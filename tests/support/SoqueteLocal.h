#pragma once

#include <cstdint>

// A TCP socket of the test on 127.0.0.1, at a port the system chooses, closed when the object
// goes: what servers that misbehave on purpose are made of, the same on POSIX and Winsock.
class SoqueteLocal {
 public:
  SoqueteLocal();
  ~SoqueteLocal();
  SoqueteLocal(const SoqueteLocal&) = delete;
  SoqueteLocal& operator=(const SoqueteLocal&) = delete;

  // The port it is bound to; 0 when no socket could be had.
  int Porta() const { return porta_; }

  // Listens without ever accepting: a connection is queued and nothing answers it. False when the
  // socket could not listen.
  bool EscutaSemAceitar();

  // Connects to `porta` of 127.0.0.1 from its own port. False when it could not.
  bool ConectaA(int porta);

  // The socket itself, for the platform layer's calls on a connection.
  std::intptr_t Soquete() const { return soquete_; }

 private:
  std::intptr_t soquete_ = -1;
  int porta_ = 0;
};
