#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "Platform.SocketOwners.Addresses.h"
#include "Platform.Win32.h"
#include "platform/Platform.SocketOwners.h"

#include <cstring>
#include <vector>

namespace platform {
namespace {

using addresses::Address;
using addresses::Target;

// One row of the system's TCP table, whatever its family.
struct TcpRow {
  bool v4Table = false;
  Address rawLocal{};  // as the table has it, for the comparison with a listener's address
  Target local;
  int localPort = 0;
  Target remote;
  int remotePort = 0;
  bool listening = false;
  DWORD pid = 0;
};

int PortOf(DWORD port) { return ntohs(static_cast<u_short>(port)); }

TcpRow RowOf(const MIB_TCPROW_OWNER_PID& row) {
  TcpRow read;
  read.v4Table = true;
  std::memcpy(read.rawLocal.data(), &row.dwLocalAddr, 4);  // in network order, as the bytes of the address
  read.local = addresses::FromBytes(&row.dwLocalAddr, true);
  read.localPort = PortOf(row.dwLocalPort);
  read.remote = addresses::FromBytes(&row.dwRemoteAddr, true);
  read.remotePort = PortOf(row.dwRemotePort);
  read.listening = row.dwState == MIB_TCP_STATE_LISTEN;
  read.pid = row.dwOwningPid;
  return read;
}

TcpRow RowOf(const MIB_TCP6ROW_OWNER_PID& row) {
  TcpRow read;
  std::memcpy(read.rawLocal.data(), row.ucLocalAddr, 16);
  read.local = addresses::FromBytes(row.ucLocalAddr, false);
  read.localPort = PortOf(row.dwLocalPort);
  read.remote = addresses::FromBytes(row.ucRemoteAddr, false);
  read.remotePort = PortOf(row.dwRemotePort);
  read.listening = row.dwState == MIB_TCP_STATE_LISTEN;
  read.pid = row.dwOwningPid;
  return read;
}

// Every socket of one family's table, with its owning process; false when the table cannot be
// read. Windows has no query for one socket.
//
// The table is sized by one call and filled by the next, and sockets come and go in between: on
// a busy machine (and under Wine, where each call is slow) it often outgrew a buffer of the exact
// size twice running. Room to spare and a few more tries absorb that.
template <class Row, class Visit>
bool ForEachRow(ULONG family, Visit visit) {
  std::vector<unsigned char> buffer;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < 8 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    result =
        GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_ALL, 0);
    if (result == ERROR_INSUFFICIENT_BUFFER) buffer.resize(size + size / 2 + sizeof(Row) * 16);
  }
  if (result != NO_ERROR) return false;
  struct Table {
    DWORD count;
    Row rows[1];
  };
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  for (DWORD i = 0; i < table->count; ++i) visit(RowOf(table->rows[i]));
  return true;
}

// The account of the process the table names. Two numbers name no process that can be asked, and
// both stand for the administrator. 4 is the kernel: its listeners (http.sys, file sharing) hand a
// request only to a program registered for the request's address and path, and registering needs
// an administrator's reservation (the one path Windows reserves for everybody,
// /Temporary_Listen_Addresses/, is never the issuer's). 0, the idle process, owns no socket on
// Windows (it stands only for connections whose owner has gone). Wine 8 gives 0 to every socket,
// its own programs' and Linux ones' alike, so under Wine this check cannot tell owners apart and
// lets every peer through; the refusal of another account's socket is tested on Linux.
UserId OwnerOfSocket(DWORD pid) { return win32::ProcessOwner(pid).value_or(win32::kUnknownOwner); }

}  // namespace

// The connection's far end and every listener a connection to it may reach are the peer's.
std::optional<PeerSocketOwners> PeerSocketOwnersOf(const TcpConnectionEnds& ends) {
  const auto local = addresses::ParseNumeric(ends.localAddress);
  const auto peer = addresses::ParseNumeric(ends.peerAddress);
  if (!local || !peer) return std::nullopt;
  PeerSocketOwners owners;
  bool oursSeen = false;
  const auto visit = [&](const TcpRow& row) {
    if (row.listening) {
      if (row.localPort == ends.peerPort && addresses::Reaches(*peer, row.rawLocal, row.v4Table)) {
        owners.onThisMachine = true;
        owners.accounts.push_back(OwnerOfSocket(row.pid));
      }
    } else if (row.local == *peer && row.localPort == ends.peerPort && row.remote == *local &&
               row.remotePort == ends.localPort) {
      owners.onThisMachine = true;
      owners.accounts.push_back(OwnerOfSocket(row.pid));
    } else if (row.local == *local && row.localPort == ends.localPort && row.remote == *peer &&
               row.remotePort == ends.peerPort) {
      oursSeen = true;
    }
  };
  if (!ForEachRow<MIB_TCPROW_OWNER_PID>(AF_INET, visit)) return std::nullopt;
  // A machine without IPv6 has no second table.
  ForEachRow<MIB_TCP6ROW_OWNER_PID>(AF_INET6, visit);
  // A table that does not show our own connection says nothing of the far end either.
  if (!owners.onThisMachine && !oursSeen) return std::nullopt;
  return owners;
}

}  // namespace platform
