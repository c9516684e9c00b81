#include "platform/Platform.Signals.h"

#include <windows.h>

#include <mutex>

namespace platform {
namespace {

// The console calls its handlers on a thread of its own, one request at a time.
std::mutex guardaDoPedido;
ShutdownSignalWatcher::Callback* aoPedirAtual = nullptr;

// Ctrl+C reads as SIGINT; Ctrl+Break, closing the console, logging off and shutting down as SIGTERM.
BOOL WINAPI AoReceberPedido(DWORD pedido) {
  const std::lock_guard<std::mutex> guarda(guardaDoPedido);
  if (!aoPedirAtual) return FALSE;
  (*aoPedirAtual)(pedido == CTRL_C_EVENT ? "SIGINT" : "SIGTERM");
  return TRUE;
}

}  // namespace

struct ShutdownSignalWatcher::State {
  Callback vAoPedir;
};

ShutdownSignalWatcher::ShutdownSignalWatcher(Callback aoPedir) {
  auto estado = std::make_unique<State>(State{std::move(aoPedir)});
  {
    const std::lock_guard<std::mutex> guarda(guardaDoPedido);
    aoPedirAtual = &estado->vAoPedir;
  }
  if (!SetConsoleCtrlHandler(&AoReceberPedido, TRUE)) {
    const std::lock_guard<std::mutex> guarda(guardaDoPedido);
    aoPedirAtual = nullptr;
    return;
  }
  vState = std::move(estado);
}

ShutdownSignalWatcher::~ShutdownSignalWatcher() {
  if (!vState) return;
  SetConsoleCtrlHandler(&AoReceberPedido, FALSE);
  const std::lock_guard<std::mutex> guarda(guardaDoPedido);
  aoPedirAtual = nullptr;
}

bool ShutdownSignalWatcher::Watching() const { return vState != nullptr; }

// A write to a closed socket or pipe fails with an error on Windows; nothing ends the process.
void IgnoreBrokenPipes() {}

}  // namespace platform
