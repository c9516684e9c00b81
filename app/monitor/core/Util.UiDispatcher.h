#pragma once

#include <functional>

// Hands a change of the window to the UI thread and waits until the UI thread has carried it out.
// Called on the UI thread itself it runs the change at once. Once the event loop has ended it
// must not block any more (it may run the change or drop it), so that workers can finish.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  virtual void Executa(std::function<void()> pAcao) = 0;
};
