#pragma once

#include <curl/curl.h>

// Marks every socket the transfers of `handle` open as closed on exec, so a program started while a
// connection is open, or kept for reuse, never inherits it.
void SocketsFechadosAoExecutar(CURL* handle);
