/*
 * Asks the X server for the top window of a process, raises windows, and reads or sets Caps Lock.
 * The public functions open a Connection of their own for the one task, and its destructor waits
 * for the server before closing. When no display can be opened they report 0, nullopt or false, or
 * do nothing.
 */
#include "platform/Platform.Desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <memory>
#include <vector>

namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A window that vanishes between listing and asking must not end the program: Xlib's default
// error handler exits, so ours ignores errors while we talk to the server.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Holds the display open and the error handler replaced for its lifetime. The handler belongs to
// the whole process, so connections that overlap must end in the reverse order of their start, or
// the wrong handler is put back.
class Connection {
 public:
  Connection() : display_(XOpenDisplay(nullptr)) {
    if (display_) previous_ = XSetErrorHandler(IgnoreError);
  }
  ~Connection() {
    if (!display_) return;
    // Errors arrive later than the requests that cause them. Waiting here until the server has
    // handled everything lets them reach IgnoreError before the old handler returns.
    XSync(display_.get(), False);
    XSetErrorHandler(previous_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* get() const { return display_.get(); }
  explicit operator bool() const { return display_ != nullptr; }

 private:
  DisplayPtr display_;
  XErrorHandler previous_ = nullptr;
};

// A property of 32-bit items (windows or cardinals) as a list; empty when missing.
std::vector<unsigned long> ListProperty(Display* display, Window window, const char* name, Atom type) {
  // True means the name is looked up but not created: if no client ever used it, no window can
  // have the property.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return {};
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 4 MiB are read. A property of another type comes back
  // with no items and reads as empty.
  if (XGetWindowProperty(display, window, property, 0, 1L << 20, False, type, &actualType, &format, &count, &remaining,
                         &data) != Success)
    return {};
  std::vector<unsigned long> items;
  if (data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands 32-bit items as longs
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// Top-level windows from the bottom of the stacking order up: the window manager's list, or the
// root's children when no window manager keeps one.
std::vector<unsigned long> TopLevelWindows(Display* display) {
  const Window root = DefaultRootWindow(display);
  // The first list with entries wins; the one in stacking order is asked first.
  for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
    auto windows = ListProperty(display, root, list, XA_WINDOW);
    if (!windows.empty()) return windows;
  }
  Window rootReturn, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<unsigned long> windows;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) windows.assign(children, children + count);
  if (children) XFree(children);
  return windows;
}

}  // namespace

WindowId TopWindowOfProcess(std::int64_t pid) {
  if (pid <= 0) return 0;
  const Connection connection;
  if (!connection) return 0;
  const auto windows = TopLevelWindows(connection.get());
  // Walks from the top down, so the first match is the highest. With windows A, B, C from the
  // bottom up and A and C of this process, C is returned. A window without a process id is passed
  // over.
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    const auto owner = ListProperty(connection.get(), *window, "_NET_WM_PID", XA_CARDINAL);
    if (!owner.empty() && static_cast<std::int64_t>(owner.front()) == pid) return *window;
  }
  return 0;
}

void RestoreAndActivateWindow(WindowId window) {
  if (window == 0) return;
  const Connection connection;
  if (!connection) return;
  Display* display = connection.get();
  // Mapping also brings back a minimized window. The message that follows asks the window manager
  // for the focus, which it may refuse.
  XMapRaised(display, window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // asked by an application
  event.xclient.data.l[1] = CurrentTime;
  // Sent to the root with these masks, the event reaches the window manager, which listens there,
  // and not the window itself.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

std::optional<bool> CapsLockOn() {
  const Connection connection;
  if (!connection) return std::nullopt;
  XkbStateRec state{};
  if (XkbGetState(connection.get(), XkbUseCoreKbd, &state) != Success) return std::nullopt;
  // The locked modifiers tell whether the lock is on, not whether the key is being held.
  return (state.locked_mods & LockMask) != 0;
}

bool SetCapsLock(bool on) {
  const Connection connection;
  if (!connection) return false;
  XkbStateRec state{};
  if (XkbGetState(connection.get(), XkbUseCoreKbd, &state) != Success) return false;
  // The mask limits the change to Caps Lock, so other locks such as Num Lock stay as they are.
  // Nothing is sent when the state is already right.
  if (((state.locked_mods & LockMask) != 0) != on)
    XkbLockModifiers(connection.get(), XkbUseCoreKbd, LockMask, on ? LockMask : 0);
  XFlush(connection.get());
  return true;
}

}  // namespace platform
