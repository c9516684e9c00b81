#pragma once

#include "foundation/Util.LinhaComando.h"

// versoesd's name, usage and the text of --help.
const TProgramaLinhaComando& ProgramaVersoesd();
