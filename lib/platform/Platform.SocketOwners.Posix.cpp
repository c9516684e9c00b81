#include "platform/Platform.SocketOwners.h"

#include "Platform.SocketOwners.Addresses.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

using addresses::Target;

// What the kernel tells of one socket.
struct DiagnosedSocket {
  UserId uid = 0;
  unsigned inode = 0;  // 0 while no process holds it: a connection still waiting to be accepted
};

struct Lookup {
  bool failed = false;
  std::optional<DiagnosedSocket> socket;  // none: no such socket
};

// Asks the kernel for one TCP socket at a time, as `ss` does (sock_diag): the lookup goes straight
// to that socket, where reading /proc/net/tcp* walks every connection of the machine.
class SocketDiagnosis {
 public:
  SocketDiagnosis() : vSocket(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
  ~SocketDiagnosis() {
    if (vSocket >= 0) close(vSocket);
  }
  SocketDiagnosis(const SocketDiagnosis&) = delete;
  SocketDiagnosis& operator=(const SocketDiagnosis&) = delete;

  explicit operator bool() const { return vSocket >= 0; }

  // The socket whose own end is `self` and whose other end is `other`; where none has that other
  // end (a port 0 has none), the socket listening for connections to `self`.
  Lookup Find(const Target& self, int selfPort, const Target& other, int otherPort) {
    struct {
      nlmsghdr header;
      inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = ++vSequence;
    request.body.sdiag_family = self.v4 ? AF_INET : AF_INET6;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0U;
    inet_diag_sockid& id = request.body.id;
    id.idiag_sport = htons(static_cast<std::uint16_t>(selfPort));
    id.idiag_dport = htons(static_cast<std::uint16_t>(otherPort));
    std::memcpy(id.idiag_src, self.bytes.data(), self.v4 ? 4 : 16);
    std::memcpy(id.idiag_dst, other.bytes.data(), other.v4 ? 4 : 16);
    id.idiag_cookie[0] = id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(vSocket, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof request))
      return {true, {}};
    return Answer(request.header.nlmsg_seq);
  }

 private:
  Lookup Answer(std::uint32_t sequence) {
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
      sockaddr_nl from{};
      socklen_t size = sizeof from;
      const ssize_t received = recvfrom(vSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (received < 0 && errno == EINTR) continue;
      if (received < 0) return {true, {}};
      if (from.nl_pid != 0) continue;  // only the kernel's word counts
      int left = static_cast<int>(received);
      for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, left);
           message = NLMSG_NEXT(message, left)) {
        if (message->nlmsg_seq != sequence) continue;
        if (message->nlmsg_type == NLMSG_ERROR) {
          const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(message));
          return {error->error != -ENOENT, {}};
        }
        if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
          return {true, {}};
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
        return {false, DiagnosedSocket{found->idiag_uid, found->idiag_inode}};
      }
    }
  }

  int vSocket;
  std::uint32_t vSequence = 0;
};

}  // namespace

// The listener is asked first. A connection not yet accepted is found only while its listener
// stays open (closing a listener drops what waits on it), so a listener trusted at that moment
// held it. Older kernels name no account for such a connection (they give the administrator's,
// with no inode): its own account counts only once a process holds it.
std::optional<PeerSocketOwners> PeerSocketOwnersOf(const TcpConnectionEnds& ends) {
  const auto local = addresses::ParseNumeric(ends.localAddress);
  const auto peer = addresses::ParseNumeric(ends.peerAddress);
  if (!local || !peer || local->v4 != peer->v4) return std::nullopt;
  SocketDiagnosis diagnosis;
  if (!diagnosis) return std::nullopt;
  const Lookup listener = diagnosis.Find(*peer, ends.peerPort, *local, 0);
  const Lookup theirs = diagnosis.Find(*peer, ends.peerPort, *local, ends.localPort);
  if (listener.failed || theirs.failed) return std::nullopt;

  PeerSocketOwners owners;
  owners.onThisMachine = listener.socket || theirs.socket;
  if (listener.socket) owners.accounts.push_back(listener.socket->uid);
  if (theirs.socket && (theirs.socket->inode != 0 || theirs.socket->uid != 0))
    owners.accounts.push_back(theirs.socket->uid);
  if (owners.onThisMachine) return owners;
  // Nothing of this machine at the far end, unless the kernel finds no socket at all (without its
  // TCP diagnosis it answers so): then our own end goes unseen as well.
  const Lookup ours = diagnosis.Find(*local, ends.localPort, *peer, ends.peerPort);
  if (ours.failed || !ours.socket) return std::nullopt;
  return owners;
}

}  // namespace platform
