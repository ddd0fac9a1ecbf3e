// Fuzz target: opening an archive from arbitrary bytes and reading every member.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "os/le_bytes.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "platform/token_reader.h"

namespace {
// Writes the input to a file and opens it once for each flag set, then walks the directory the
// file claims to have. Each listed name is loaded whole, opened as a plain stream to read, seek
// and test for the end, and opened again as text for the token scanner. Archives that do not open
// are skipped, and the file is removed after CloseAllPaks.
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }

const std::string& ArchivePath() {
  static const std::string path = fuzz_files::Path("FUZZ.PAK");
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  if (!fuzz_files::WriteBytes(ArchivePath(), data, size)) return 0;
  for (std::int32_t flags : {kPakStreamFlags, kPakInMemory}) {
    const int pak = OpenPak(ArchivePath().c_str(), flags);
    if (pak < 0) continue;
    const PakArchive& a = Paks.PakArchives[pak];
    const std::uint32_t n = le::U32(a.header + 4);
    // The count comes from the input's header and can be as large as 32 bits hold, so 64 bounds
    // the work.
    for (std::uint32_t i = 0; i < n && i < 64; ++i) {
      // The zeroed bytes past kPakNameSize end a name that fills its whole field.
      char name[kPakNameSize + 8] = {};
      std::memcpy(name, a.directory[i].name, kPakNameSize);  // may lack its terminator
      std::vector<std::uint8_t> buf(4096);
      (void)LoadPakFile(pak, name, buf.data(), static_cast<std::uint32_t>(buf.size()), false,
                        static_cast<std::uint32_t>(buf.size()));
      const int s = OpenPakFile(pak, name, "");
      if (s >= 0) {
        (void)ReadPakFile(s, buf.data(), 1);
        SeekPakFile(s, 2, 1);
        (void)ReadPakFile(s, nullptr, 16);
        EofPakFile(s, 1);
        (void)ClosePakFile(s);
      }
      const int t = OpenPakFile(pak, name, "t");
      if (t >= 0) {
        char word[16];
        int v = 0;
        while (ScanPakFile(t, "%s %d", word, &v) == 0) {}
        (void)ClosePakFile(t);
      }
    }
    (void)ClosePak(pak);
  }
  CloseAllPaks();
  std::remove(ArchivePath().c_str());
  return 0;
}
