#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Input and output on one accepted stream connection, for servers that read requests themselves.

enum class WaitOutcome { Ready, TimedOut, Failed };

WaitOutcome WaitUntilReadable(std::intptr_t connection, std::chrono::milliseconds limit);
WaitOutcome WaitUntilWritable(std::intptr_t connection, std::chrono::milliseconds limit);

// Bytes received (at most `size`), 0 once the peer has closed its side, -1 on failure.
std::ptrdiff_t Receive(std::intptr_t connection, char* buffer, std::size_t size);

// Bytes sent, -1 on failure; a peer that has gone away never ends the program.
std::ptrdiff_t Send(std::intptr_t connection, const char* data, std::size_t size);

struct ConnectionEnd {
  std::string Address;  // numeric, as "127.0.0.1"
  int Port = -1;
};

ConnectionEnd PeerEnd(std::intptr_t connection);
ConnectionEnd LocalEnd(std::intptr_t connection);

// Tells the peer that nothing more will be sent, while what it still sends can be read.
void EndSending(std::intptr_t connection);

// Ends both directions, so the peer sees the end at once, and frees the connection.
void CloseConnection(std::intptr_t connection);

}  // namespace platform
