#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// A top-level window of the desktop; 0 for none.
using WindowId = std::uint64_t;

// The first top-level window that process `pid` owns, from the top of the stacking order down;
// 0 when it has none or there is no display.
WindowId TopWindowOfProcess(std::int64_t pid);

// Restores the window and asks the window manager to bring it to the front; nothing without a
// display or for a window that no longer exists.
void RestoreAndActivateWindow(WindowId window);

// Sets Caps Lock on or off (nothing when it already is); false when there is no display.
bool SetCapsLock(bool on);

// Whether Caps Lock is on; empty without a display.
std::optional<bool> CapsLockOn();

}  // namespace platform
