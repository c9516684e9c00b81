/*
 * Gives a libcurl handle a callback that passes each new socket to CloseOnExec and lets the
 * transfer go on.
 */
#include "foundation/Util.Curl.h"

#include "platform/Platform.Sockets.h"

namespace {

int MarcaSocket(void*, curl_socket_t socket, curlsocktype) {
  platform::CloseOnExec(socket);
  return CURL_SOCKOPT_OK;
}

}  // namespace

void SocketsFechadosAoExecutar(CURL* handle) { curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, MarcaSocket); }
