#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments, without its own name, as UTF-8 text. On Windows `argv` is in the ANSI
// code page, which cannot hold every name ("Loja São João" may come through garbled): the
// arguments are read again from the system's UTF-16 command line.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Our texts are UTF-8: where a console is attached, it is told to show them so (the Windows
// console shows the OEM code page otherwise, and "versão" comes out as "versÃ£o"). Does nothing
// without a console, and on systems whose terminals take the locale's encoding.
void UseUtf8Console();

// A desktop program started from a command prompt answers there: attaches to the console of the
// process that started it and writes its standard output and error there, unless they already go
// to a file or a pipe. False when that process has no console (started from the desktop), and on
// systems where every program keeps its parent's terminal.
bool AttachParentConsole();

}  // namespace platform
