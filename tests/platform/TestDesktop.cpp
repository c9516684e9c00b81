/*
 * Tests window lookup, window raising and Caps Lock control without and with an X display. The
 * DISPLAY variable is the state both tests share: the first removes it while it runs, the second
 * points it at a private Xvfb server owned by a local object. That object must be ready before a
 * connection is opened, and the connection is closed before the server goes.
 */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "EsperaAte.h"
#include "ProcessoFilho.h"
#include "platform/Platform.Desktop.h"

namespace {

using namespace std::chrono_literals;

// A private X server for one test, on a display number nobody uses, made the test's display.
class TelaVirtual {
 public:
  TelaVirtual() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    std::random_device semente;
    for (int tentativa = 0; tentativa < 20 && !servidor_; ++tentativa) {
      // Numbers run from 200 to 5199. A socket already there means the number is taken, so another
      // is drawn, up to 20 tries in all.
      const int numero = 200 + static_cast<int>(semente() % 5000);
      const std::string soquete = "/tmp/.X11-unix/X" + std::to_string(numero);
      if (access(soquete.c_str(), F_OK) == 0) continue;
      servidor_ = std::make_unique<ProcessoFilho>(
          "/usr/bin/Xvfb",
          std::vector<std::string>{":" + std::to_string(numero), "-nolisten", "tcp", "-screen", "0", "320x240x24"});
      // The wait also ends when the server dies, so one that exits at once does not cost the full
      // 20 seconds; the second check then sends the loop on to another number.
      if (!EsperaAte([&] { return access(soquete.c_str(), F_OK) == 0 || !servidor_->Rodando(); }, 20s) ||
          !servidor_->Rodando()) {
        servidor_.reset();
        continue;
      }
      if (const char* antes = std::getenv("DISPLAY")) anterior_ = antes;
      setenv("DISPLAY", (":" + std::to_string(numero)).c_str(), 1);
    }
  }
  ~TelaVirtual() {
    if (anterior_)
      setenv("DISPLAY", anterior_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  bool Pronta() const { return servidor_ != nullptr; }

 private:
  std::unique_ptr<ProcessoFilho> servidor_;
  std::optional<std::string> anterior_;
};

TEST(DesktopTest, WithoutADisplayThereIsNoWindowAndNoCapsLock) {
  const char* tela = std::getenv("DISPLAY");
  // Copied into a string because unsetenv may invalidate the pointer getenv gave.
  const std::optional<std::string> anterior = tela ? std::optional<std::string>(tela) : std::nullopt;
  unsetenv("DISPLAY");
  EXPECT_EQ(platform::TopWindowOfProcess(getpid()), 0u);
  EXPECT_FALSE(platform::SetCapsLock(true));
  EXPECT_FALSE(platform::CapsLockOn().has_value());
  platform::RestoreAndActivateWindow(42);
  if (anterior) setenv("DISPLAY", anterior->c_str(), 1);
}

TEST(DesktopTest, FindsTheTopWindowOfAProcessAndSwitchesCapsLock) {
  TelaVirtual tela;
  if (!tela.Pronta()) GTEST_SKIP() << "Xvfb is not available";

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window root = DefaultRootWindow(display);
  const auto janelaDe = [&](unsigned long pid) {
    const Window janela = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    // With format 32 Xlib reads the data as an array of long, even where long has 64 bits, so the
    // pid must be passed as unsigned long.
    XChangeProperty(display, janela, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, janela);
    return janela;
  };
  const Window deOutro = janelaDe(static_cast<unsigned long>(getpid()) + 1);
  const Window primeira = janelaDe(static_cast<unsigned long>(getpid()));
  // A new window goes on top of its siblings, so the last one made is the topmost of this process.
  const Window doTopo = janelaDe(static_cast<unsigned long>(getpid()));
  // Xlib buffers requests; without this the lookups below could run before the server has the
  // windows.
  XSync(display, False);

  EXPECT_EQ(platform::TopWindowOfProcess(getpid()), doTopo);
  EXPECT_EQ(platform::TopWindowOfProcess(getpid() + 1), deOutro);
  EXPECT_EQ(platform::TopWindowOfProcess(getpid() + 2), 0u);
  platform::RestoreAndActivateWindow(primeira);
  platform::RestoreAndActivateWindow(0xFFFFFF);  // a window that does not exist is no error
  EXPECT_EQ(platform::TopWindowOfProcess(getpid()), primeira) << "raised to the top";

  // Asks for each state twice in a row as well as switching: a plain toggle would fail on the
  // second true.
  for (const bool ligar : {true, true, false, false, true}) {
    EXPECT_TRUE(platform::SetCapsLock(ligar));
    EXPECT_EQ(platform::CapsLockOn(), ligar);
  }
  XCloseDisplay(display);
}

}  // namespace
