// A private temporary folder for benchmarks and fuzz targets, removed with everything in it when it goes.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace content {

struct TempFolder {
  std::string path;  // empty when the folder could not be made
  // base: the folder to make it in; by default $TMPDIR, else /tmp.
  explicit TempFolder(const char* base = nullptr) {
    if (!base || !*base) base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trx_XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace content
