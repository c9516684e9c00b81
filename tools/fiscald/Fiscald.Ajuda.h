#pragma once

#include "foundation/Util.LinhaComando.h"

// fiscald.exe's name, usage and the text of --help: options, files, endpoints and a token request
// with curl.
const TProgramaLinhaComando& ProgramaFiscald();
