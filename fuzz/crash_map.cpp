// Fuzz target: the crash reporter's map-file lookup over an arbitrary map file.
#include <cstdio>
#include <initializer_list>

#include "platform/crash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The lookup reads "xelmap.map" in the working directory; it is removed after
  // each input (changing directory would break the fuzzer's relative corpus paths).
  std::FILE* f = std::fopen(kCrashMapName, "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (std::uintptr_t address : {std::uintptr_t{0}, std::uintptr_t{0x401000}, ~std::uintptr_t{0}}) {
    const char* text = MapFileLookup(address);
    if (!text) __builtin_trap();
  }
  std::remove(kCrashMapName);
  return 0;
}
