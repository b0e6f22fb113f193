#pragma once

namespace peers {

// Whether bytes are on their way between a connected loopback TCP socket and its peer, in either
// direction: sent by one end but not yet taken in by the other. Such bytes are in neither socket's
// queue for a while after the send returns (on a busy machine the kernel may hand their delivery to
// a thread of its own), so a server asked whether it is quiet cannot tell them from no bytes at all
// by its queues alone. The peer's side is read from the kernel's socket table, so it need not be in
// this process; false when either side cannot be read.
bool bytesInFlight(int fd);

} // namespace peers
