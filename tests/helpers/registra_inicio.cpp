// Appends the owner and the permissions of the file it was started from to the file named by the
// environment variable REGISTRA_INICIO, and ends: what a starter really started.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main() {
  const char* registro = std::getenv("REGISTRA_INICIO");
  struct stat executavel {};
  if (!registro || stat("/proc/self/exe", &executavel) != 0) return 1;
  const int arquivo = open(registro, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (arquivo < 0) return 1;
  const bool escrito = dprintf(arquivo, "%u %o\n", static_cast<unsigned>(executavel.st_uid),
                               static_cast<unsigned>(executavel.st_mode & 07777)) > 0;
  return close(arquivo) == 0 && escrito ? 0 : 1;
}
