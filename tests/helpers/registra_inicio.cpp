// Appends the owner and the permissions of the file it was started from to the file named by the
// environment variable REGISTRA_INICIO, and ends: what a starter really started.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

int main() {
  const char* registro = std::getenv("REGISTRA_INICIO");
  struct stat executavel {};
  if (!registro || stat("/proc/self/exe", &executavel) != 0) return 1;
  std::FILE* arquivo = std::fopen(registro, "a");
  if (!arquivo) return 1;
  std::fprintf(arquivo, "%u %o\n", static_cast<unsigned>(executavel.st_uid),
               static_cast<unsigned>(executavel.st_mode & 07777));
  return std::fclose(arquivo) == 0 ? 0 : 1;
}
