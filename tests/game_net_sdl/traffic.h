// The bytes each copy's UDP sockets send and take in over 127.0.0.1, counted by
// an nftables table of the test's own in the machine's namespace: counters only,
// every packet goes on, and the table goes with the object.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace game_copies {

class PortTraffic {
 public:
  ~PortTraffic();
  // Counters for the UDP ports the processes hold now; empty when they stand,
  // else why they cannot.
  std::string Count(const std::vector<pid_t>& copies);
  struct Bytes {
    long long in = 0, out = 0;
  };
  // What each process's ports took in and sent out since Count.
  std::vector<Bytes> Counted() const;

 private:
  std::string table_;
  std::vector<std::vector<int>> ports_;
};

}  // namespace game_copies
