/*
 * Names the systemd unit taken as the database service by default.
 */
#include "Kindler.BancoPadrao.h"

const char* ServicoBancoPadrao() { return "postgresql.service"; }
