#pragma once

#include <string>

// What Kindler's service is on each system: the service manager it registers with, the switches
// of its install and the database service it waits for.

// The database service waited for when the install names none: the one the issuer uses, under
// the name its installer gives it on this system.
const char* ServicoBancoPadrao();

// The lines of the help that show how Kindler is called here.
const char* UsoDoKindler();
// The lines of the help that explain the switches of the install here.
std::string ChavesDoServico();

// Why the issuer was not started with the administrator's rights (`pMotivo`: who else may
// replace it) and how to install the service instead, in the words of this system.
std::string RecusaComoAdministrador(const std::string& pMotivo);
