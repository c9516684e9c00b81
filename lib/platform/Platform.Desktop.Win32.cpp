/*
 * Finds and raises the top window of a process and reads or sets Caps Lock through the Win32
 * window and input calls. The search passes a Procura through EnumWindows to its callback, which
 * leaves the result there.
 */
#include "platform/Platform.Desktop.h"

#include <windows.h>

namespace platform {
namespace {

struct Procura {
  DWORD pid;
  HWND achada = nullptr;
};

BOOL CALLBACK VerificaJanela(HWND janela, LPARAM dados) {
  auto* procura = reinterpret_cast<Procura*>(dados);
  DWORD dono = 0;
  GetWindowThreadProcessId(janela, &dono);
  if (dono != procura->pid) return TRUE;
  procura->achada = janela;
  // FALSE stops the listing, so the first match, the highest window, is kept.
  return FALSE;
}

// One press and release of Caps Lock, as the keyboard sends it.
bool PressionaCapsLock() {
  INPUT teclas[2] = {};
  for (INPUT& tecla : teclas) {
    tecla.type = INPUT_KEYBOARD;
    tecla.ki.wVk = VK_CAPITAL;
    tecla.ki.wScan = 0x45;
    tecla.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
  }
  teclas[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  // SendInput returns how many events were inserted; fewer than two means the keystroke is
  // incomplete.
  return SendInput(2, teclas, sizeof(INPUT)) == 2;
}

}  // namespace

// EnumWindows lists the top-level windows from the top of the stacking order down.
WindowId TopWindowOfProcess(std::int64_t pid) {
  if (pid <= 0) return 0;
  Procura procura{static_cast<DWORD>(pid)};
  EnumWindows(&VerificaJanela, reinterpret_cast<LPARAM>(&procura));
  return reinterpret_cast<WindowId>(procura.achada);
}

void RestoreAndActivateWindow(WindowId window) {
  const HWND janela = reinterpret_cast<HWND>(window);
  // The window may have been closed since its handle was obtained.
  if (!janela || !IsWindow(janela)) return;
  SendMessageW(janela, WM_SYSCOMMAND, SC_RESTORE, 0);
  SetForegroundWindow(janela);
}

std::optional<bool> CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

bool SetCapsLock(bool on) {
  // The low bit is the toggle state. A keystroke only flips it, so it must not be sent when the
  // state is already right.
  if (((GetKeyState(VK_CAPITAL) & 1) != 0) == on) return true;
  return PressionaCapsLock();
}

}  // namespace platform
