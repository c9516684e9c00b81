// Says which build it is, then keeps running for the seconds its argument gives (30 without one):
// an issuer whose file the update tests replace and restore while it runs.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  std::printf("versao %s\n", SEGUE_RODANDO_VERSAO);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(argc > 1 ? std::stoi(argv[1]) : 30));
  return 0;
}
