/*
 * Gives the program its arguments in UTF-8 and connects its output to the console it was started
 * from.
 */
#include "platform/Platform.Console.h"

#include <windows.h>

#include <cstdio>
#include <shellapi.h>

#include "Platform.Win32.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int quantos = 0;
  LPWSTR* largos = CommandLineToArgvW(GetCommandLineW(), &quantos);
  // Falls back on the narrow arguments of main, which are not converted.
  if (!largos) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> argumentos;
  for (int i = 1; i < quantos; ++i) argumentos.push_back(win32::Utf8(largos[i]));
  // The array and its strings are one block, so a single call frees them all.
  LocalFree(largos);
  return argumentos;
}

void UseUtf8Console() {
  if (GetConsoleWindow() != nullptr) SetConsoleOutputCP(CP_UTF8);
}

namespace {

// A handle the program already writes to: a file or a pipe its starter gave it.
bool Redirecionado(DWORD pQual) {
  const HANDLE handle = GetStdHandle(pQual);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD tipo = GetFileType(handle);
  return tipo == FILE_TYPE_DISK || tipo == FILE_TYPE_PIPE;
}

}  // namespace

// Redirection is looked at before attaching, because AttachConsole can change the standard
// handles. With output sent to a file and errors not redirected, only stderr is reopened on the
// console.
bool AttachParentConsole() {
  const bool saidaRedirecionada = Redirecionado(STD_OUTPUT_HANDLE);
  const bool errosRedirecionados = Redirecionado(STD_ERROR_HANDLE);
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  if (!saidaRedirecionada) _wfreopen(L"CONOUT$", L"w", stdout);
  if (!errosRedirecionados) _wfreopen(L"CONOUT$", L"w", stderr);
  UseUtf8Console();
  return true;
}

}  // namespace platform
