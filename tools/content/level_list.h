// The list of demo levels (data/levels/levels.txt): one level a line, its number and its script's stem.
// The generator builds what it names; the tests that walk the demo levels read it too.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace content {

struct ListedLevel {
  int number = 0;
  std::string stem;
};

// Empty when the file cannot be read or a line is not "<number> <stem>"; ';' starts a comment.
inline std::vector<ListedLevel> ReadLevelList(const std::string& path) {
  std::ifstream in(path);
  std::vector<ListedLevel> out;
  std::string line;
  while (std::getline(in, line)) {
    if (const auto semi = line.find(';'); semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    ListedLevel l;
    if (!(words >> l.number)) {
      if (line.find_first_not_of(" \t\r") != std::string::npos) return {};
      continue;
    }
    std::string extra;
    if (!(words >> l.stem) || (words >> extra) || l.number < 0) return {};
    out.push_back(l);
  }
  return out;
}

}  // namespace content
