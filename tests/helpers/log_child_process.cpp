// Logs the given number of lines through the process-wide writer and returns from main, so the
// test can check what reaches the file when a process ends.
#include <cstdlib>
#include <string>

#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100;
  VersaoSistema = "v.1.0 (ts)";
  for (int i = 0; i < lines; ++i) LogSistema().Debug(nullptr, "linha " + std::to_string(i));
  return 0;
}
