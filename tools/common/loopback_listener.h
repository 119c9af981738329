#pragma once

namespace morvalen::tools {

// Opens a listening TCP socket on 127.0.0.1 at `port` (0 picks a free one)
// and stores the port it got in `bound_port`. Returns the socket, or -1 when
// it cannot be opened, bound or put to listening.
int OpenLoopbackListener(int port, int& bound_port);

}  // namespace morvalen::tools
