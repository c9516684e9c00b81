#pragma once

#include <string>
#include <vector>

namespace platform {

// Outcome of handing a program to the system to start.
struct StartResult {
  bool started = false;
  std::string error;  // why it could not start, empty when started
};

// Starts `program` the way the desktop shell does with its default verb and a hidden window:
// detached in a session of its own, standard streams on /dev/null, the caller's current folder,
// without waiting. The program outlives the caller and never stays behind as a zombie.
StartResult StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments = {});

// Opens a document or an address with the desktop's default handler.
StartResult OpenWithDefaultHandler(const std::string& documentOrUrl);

}  // namespace platform
