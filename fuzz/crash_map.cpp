// Fuzz target: the crash reporter's map-file lookup over an arbitrary map file.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "fuzz_files.h"
#include "platform/crash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The map lies in the target's private folder: the working folder may be a game
  // folder whose real map must stay.
  static const std::string map = fuzz_files::Path(kCrashMapName);
  if (!fuzz_files::WriteBytes(map, data, size)) return 0;
  for (std::uintptr_t address : {std::uintptr_t{0}, std::uintptr_t{0x401000}, ~std::uintptr_t{0}}) {
    const char* text = MapFileLookupAt(map.c_str(), address);
    if (!text) __builtin_trap();
  }
  return 0;
}
