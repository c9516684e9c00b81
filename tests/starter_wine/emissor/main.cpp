// Stands in for the issuer in Kindler's service tests: appends one line per start to
// "fiscald-inicios.txt" beside itself, saying whether it was asked to start hidden, then keeps
// running, as the issuer does, until "fiscald-fim.txt" appears beside it (two minutes at most).
#include <windows.h>

#include <filesystem>
#include <fstream>

int main() {
  wchar_t caminho[MAX_PATH];
  const DWORD tamanho = GetModuleFileNameW(nullptr, caminho, MAX_PATH);
  if (tamanho == 0 || tamanho == MAX_PATH) return 1;
  const std::filesystem::path executavel(caminho);
  const std::filesystem::path pasta = executavel.parent_path();
  STARTUPINFOW inicio{};
  GetStartupInfoW(&inicio);
  const bool oculta = (inicio.dwFlags & STARTF_USESHOWWINDOW) && inicio.wShowWindow == SW_HIDE;
  {
    std::ofstream inicios(pasta / "fiscald-inicios.txt", std::ios::binary | std::ios::app);
    inicios << (oculta ? "oculta" : "visivel") << '\n';
    if (!inicios) return 1;
  }
  for (int espera = 0; espera < 2400 && !std::filesystem::exists(pasta / "fiscald-fim.txt"); ++espera) Sleep(50);
  return 0;
}
