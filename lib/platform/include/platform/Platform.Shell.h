#pragma once

#include <string>
#include <cstdint>
#include <vector>

namespace platform {

// The numbers the Windows shell gives for a start, so a log line reads the same on every platform.
enum ShellResult : int {
  kShellOutOfMemory = 8,
  kShellFileNotFound = 2,
  kShellPathNotFound = 3,
  kShellAccessDenied = 5,
  kShellBadFormat = 11,
  kShellStarted = 42,  // any value above 32 means started; this is the one the shell usually gives
};

// Outcome of handing a program to the system to start.
struct StartResult {
  bool started = false;
  std::string error;     // why it could not start, empty when started
  int shellResult = 0;   // a ShellResult; above 32 when started
  std::int64_t pid = 0;  // the started program, 0 when it did not start
};

// The shell's number for a start that failed with the system error `errorNumber`: a missing file
// is 2, or 3 when its folder is missing too; not allowed 5; not a program 11; out of memory 8.
int ShellResultForError(int errorNumber, bool folderExists);

// Starts `program` the way the desktop shell does with its default verb and a hidden window:
// detached in a session of its own, standard streams on /dev/null, the caller's current folder,
// without waiting. The program outlives the caller and never stays behind as a zombie.
StartResult StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments = {});

// Opens a document or an address with the desktop's default handler.
StartResult OpenWithDefaultHandler(const std::string& documentOrUrl);

}  // namespace platform
