/*
 * Counts the loopback UDP bytes of a set of processes: their ports come from /proc, and the kernel
 * counts the matching packets through nft rules. Count writes one rule per port into an out chain
 * and an in chain, keeping the ports by copy in ports_. Counted reads the listing back and walks
 * ports_ in the same order, which is the only link between a number and its copy, so both walks
 * must change together. table_ stays empty until nft accepts the rules; while it is empty, Counted
 * returns zeros and the destructor deletes nothing.
 */
#include "game_net_sdl/traffic.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace game_copies {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) out.append(b, n);
    pclose(f);
  }
  return out;
}

// The local ports of the process's UDP sockets: its descriptors' socket inodes
// looked up in the kernel's table.
std::vector<int> UdpPorts(pid_t pid) {
  std::vector<std::string> inodes;
  std::error_code e;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", e)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), e).string();
    // A link target such as socket:[12345] has eight characters before the number and one after
    // it, so 14 - 9 leaves the five digits.
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  std::vector<int> ports;
  std::ifstream table("/proc/net/udp");
  std::string line;
  // The first line holds the column titles, not a socket.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream f(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    // The local field is address:port in hex, so 0100007F:1F90 gives port 8080.
    f >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    for (const std::string& i : inodes)
      if (i == inode) ports.push_back(int(std::strtol(local.substr(local.find(':') + 1).c_str(), nullptr, 16)));
  }
  return ports;
}

}  // namespace

std::string PortTraffic::Count(const std::vector<pid_t>& copies) {
  if (getuid() != 0) return "not root";
  if (std::system("command -v nft >/dev/null 2>&1") != 0) return "no nft";
  const std::string table = "trxcount" + std::to_string(getpid());
  std::string rules =
      "table inet " + table + " {\n  chain out {\n    type filter hook output priority 0; policy accept;\n";
  std::string in = "  chain in {\n    type filter hook input priority 0; policy accept;\n";
  for (pid_t pid : copies) {
    ports_.push_back(UdpPorts(pid));
    if (ports_.back().empty()) return "a copy holds no UDP port";
    for (int port : ports_.back()) {
      rules += "    oifname \"lo\" udp sport " + std::to_string(port) + " counter\n";
      in += "    iifname \"lo\" udp dport " + std::to_string(port) + " counter\n";
    }
  }
  rules += "  }\n" + in + "  }\n}\n";
  bool made = false;
  if (FILE* nft = popen("nft -f - >/dev/null 2>&1", "w")) {
    std::fputs(rules.c_str(), nft);
    // pclose ends nft's input and waits for its exit status, so only here is it known whether the
    // table stands.
    made = pclose(nft) == 0;
  }
  if (!made) return "nftables refused the counters";
  table_ = table;
  return "";
}

std::vector<PortTraffic::Bytes> PortTraffic::Counted() const {
  std::vector<Bytes> counted(ports_.size());
  if (table_.empty()) return counted;
  // The rules come back in their order: each copy's ports, out then in.
  const std::string listing = Output("nft list table inet " + table_ + " 2>/dev/null");
  std::vector<long long> bytes[2];
  int chain = -1;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("chain out") != std::string::npos) chain = 0;
    if (line.find("chain in") != std::string::npos) chain = 1;
    const std::size_t at = line.find(" bytes ");
    if (chain >= 0 && line.find("counter") != std::string::npos && at != std::string::npos)
      bytes[chain].push_back(std::atoll(line.c_str() + at + 7));
  }
  // The index runs on across copies: with ports {5000, 5001} and {6000}, rule 2 belongs to the
  // second copy. A listing that comes back short leaves the missing counts at zero.
  std::size_t rule = 0;
  for (std::size_t c = 0; c < ports_.size(); ++c)
    for (std::size_t p = 0; p < ports_[c].size(); ++p, ++rule) {
      if (rule < bytes[0].size()) counted[c].out += bytes[0][rule];
      if (rule < bytes[1].size()) counted[c].in += bytes[1][rule];
    }
  return counted;
}

PortTraffic::~PortTraffic() {
  if (!table_.empty()) std::system(("nft delete table inet " + table_ + " >/dev/null 2>&1").c_str());
}

}  // namespace game_copies
