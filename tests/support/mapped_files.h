// The files a process has mapped, as /proc lists them: which shared libraries it
// loaded, and from where.
#pragma once
#include <sys/types.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace testmaps {

// Every mapped file's path, once each (0 is this process).
inline std::set<std::string> MappedFiles(pid_t pid = 0) {
  std::set<std::string> files;
  std::ifstream maps(pid ? "/proc/" + std::to_string(pid) + "/maps" : std::string("/proc/self/maps"));
  std::string row;
  while (std::getline(maps, row)) {
    std::istringstream fields(row);
    std::string range, perms, offset, device, inode, path;
    if (fields >> range >> perms >> offset >> device >> inode >> path && path[0] == '/') files.insert(path);
  }
  return files;
}

// The shared objects among them.
inline std::set<std::string> SharedLibraries(const std::set<std::string>& files) {
  std::set<std::string> libraries;
  for (const std::string& f : files)
    if (f.substr(f.rfind('/') + 1).find(".so") != std::string::npos) libraries.insert(f);
  return libraries;
}

// Whether a mapped file's name starts with `stem` ("libavcodec", "trandolux_film").
inline bool Maps(const std::set<std::string>& files, const std::string& stem) {
  for (const std::string& f : files)
    if (f.compare(f.rfind('/') + 1, stem.size(), stem) == 0) return true;
  return false;
}

}  // namespace testmaps
