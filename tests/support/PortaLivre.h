#pragma once

#include "SoqueteLocal.h"

// A TCP port of 127.0.0.1 that was free a moment ago (0 when none could be had). Its socket is
// closed without ever listening, so until someone takes the port a connection is refused at once.
inline int PortaLivre() { return SoqueteLocal().Porta(); }
