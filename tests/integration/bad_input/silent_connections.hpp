// Connections that never send a byte, held by a child process, so that its descriptors and the
// portal's side of the same connections do not share one process's descriptor table.
#pragma once

#include <sys/types.h>

namespace bad_input_test {

class SilentConnections {
 public:
  // Opens up to `count` connections to 127.0.0.1:port; opened() tells how many it got.
  SilentConnections(unsigned short port, int count);
  ~SilentConnections();  // the child exits and its connections close
  SilentConnections(const SilentConnections&) = delete;
  SilentConnections& operator=(const SilentConnections&) = delete;

  int opened() const { return opened_; }
  // How many of them the server has neither closed nor reset, at this moment.
  int StillOpen();

 private:
  pid_t child_ = -1;
  int to_child_ = -1, from_child_ = -1;
  int opened_ = 0;
};

// How many connections this machine lets one process hold next to its other descriptors.
int ConnectionsAllowed();

}  // namespace bad_input_test
