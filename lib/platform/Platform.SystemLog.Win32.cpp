#include "platform/Platform.SystemLog.h"

#include "Platform.Win32.h"

namespace platform {

// The program's name is the event source; without a registered message file the event viewer
// still shows the text, as the event's only insertion string.
void WriteToSystemLog(std::string_view program, std::string_view text) {
  const HANDLE source = RegisterEventSourceW(nullptr, win32::Wide(program).c_str());
  if (!source) return;
  const std::wstring line = win32::Wide(text);
  const wchar_t* strings[] = {line.c_str()};
  ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
  DeregisterEventSource(source);
}

}  // namespace platform
