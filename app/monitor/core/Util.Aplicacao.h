#pragma once

// The running application as the controllers see it: they may ask its message loop to end, after
// which the program exits. Called on the UI thread.
class IAplicacao {
 public:
  virtual ~IAplicacao() = default;
  virtual void Terminate() = 0;
};
