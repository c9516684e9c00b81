#include "Kindler.BancoPadrao.h"

// The PostgreSQL installer for Windows names its service after the major version.
const char* ServicoBancoPadrao() { return "postgresql-9.4"; }
