#pragma once
// Ports for the test servers that no other socket on this machine will be handed.
//
// A port from the kernel's ephemeral range can be given, a moment after we looked, to a
// client's source port or to an active-mode data listener bound to port 0 in a test running
// beside us. So server ports come from below that range, and a started server is known to be
// up by its own listening socket, never by connecting to the port (which would land on
// whoever else holds it).

#include <sys/types.h>

#include <cstdint>

namespace lumaro::test {

// A TCP port on 127.0.0.1 below the ephemeral range that nothing was bound to when asked.
std::uint16_t freeLoopbackPort();

// True when process `pid` itself holds a socket listening on TCP port `port`.
bool isListeningOn(pid_t pid, std::uint16_t port);

// How many established IPv4 TCP connections process `pid` holds, to any peer.
int establishedConnectionsOf(pid_t pid);

}  // namespace lumaro::test
