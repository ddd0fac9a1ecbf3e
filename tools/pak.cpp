// pak: builds archives from files, lists them, prints one member through the game's reader, checks a level
// archive by loading it as the game does.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/window.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"
#include "tools/level_session.h"
#include "world/actors/def.h"
#include "world/level/object.h"
#include "world/level/script.h"

namespace fs = std::filesystem;

namespace {

// Packs files into an archive, lists or prints what an archive holds, or test-loads a level, one
// verb a run. main installs the I/O error hook and hands the arguments after the verb to the
// function for it, whose result becomes the exit code: 0 for success, 1 for a failure, 2 for wrong
// usage. Packing goes through the content writer, while the reading verbs use the game's own
// archive code and its global Paks tables. Checking also needs a window and display, and changes
// the working directory to the archive's folder.
int Usage() {
  std::fputs(
      "usage: pak pack OUT.PAK (DIR | [--text NAME] [--binary NAME] FILE...)\n"
      "       pak list ARCHIVE.PAK\n"
      "       pak cat [--text | --binary] ARCHIVE.PAK MEMBER\n"
      "       pak check LEVEL.PAK [NUMBER]\n"
      "                 loads the level as the game does, as level NUMBER (5 when left out), with the\n"
      "                 global.pak and language.pak beside it; says what is wrong and where, or that it loads\n",
      stderr);
  return 2;
}

// A command-line tool shows no boxes: it says what failed and gives up.
std::uint8_t PrintError(std::int8_t code, const char* text) {
  char message[kIoErrorTextSize];
  FormatIoErrorText(code, text, message);
  // The box's layout squeezed onto one line.
  std::string flat;
  // Runs of spaces and newlines shrink to one space and leading ones vanish: "\n\nCannot
  // open\nA.PAK" prints as "Cannot open A.PAK".
  for (const char* p = message; *p; ++p) {
    const bool blank = *p == ' ' || *p == '\n';
    if (blank && (flat.empty() || flat.back() == ' ')) continue;
    flat += blank ? ' ' : *p;
  }
  std::fprintf(stderr, "pak: %s\n", flat.c_str());
  return 0;
}

// Regular files only: a FIFO given by name would block the tool for ever.
bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& out) {
  const int fd = os::OpenRegularFile(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    // fdopen takes over the descriptor only when it succeeds, so here it is still ours to close;
    // later fclose closes both.
    return false;
  }
  out.clear();
  std::uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
  // fread returns 0 at the end and on an error alike; only ferror tells a complete file from a cut
  // one.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int Pack(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string out = argv[0];
  std::map<std::string, bool> forced;                    // upper-cased member name -> text
  std::vector<std::pair<std::string, fs::path>> inputs;  // member name, file
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--text" || arg == "--binary") && i + 1 < argc) {
      std::string name = argv[++i];
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Only recorded here and looked up once all inputs are known, so the option may stand before
      // or after its file. Both sides are upper-cased, so the case of the name does not matter.
      forced[name] = arg == "--text";
      continue;
    }
    const fs::path p = arg;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<std::pair<std::string, fs::path>> found;
      for (const auto& e : fs::recursive_directory_iterator(p)) {
        if (!e.is_regular_file()) continue;
        // Folders inside an archive are written with the game's separator.
        std::string name = fs::relative(e.path(), p).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        found.emplace_back(name, e.path());
      }
      // Directory iteration has no fixed order; sorting by member name makes the same folder give
      // the same member order each time.
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else {
      // A file named directly loses its folders: art/hero.spr becomes the member hero.spr, while
      // files found under a DIR keep their path below it.
      inputs.emplace_back(p.filename().string(), p);
    }
  }
  content::PakWriter writer;
  for (const auto& [name, path] : inputs) {
    std::vector<std::uint8_t> data;
    if (!ReadWhole(path, data)) {
      std::fprintf(stderr, "pak: cannot read %s\n", path.c_str());
      return 1;
    }
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Left unset when no option names the member, which is different from false: false forces
    // binary.
    std::optional<bool> text;
    if (auto it = forced.find(upper); it != forced.end()) text = it->second;
    if (!writer.Add(name, std::span(data), text)) {
      std::fprintf(stderr, "pak: %s\n", writer.error().c_str());
      return 1;
    }
  }
  if (!writer.Write(out)) {
    std::fprintf(stderr, "pak: %s\n", writer.error().c_str());
    return 1;
  }
  return 0;
}

int List(int argc, char** argv) {
  if (argc != 1) return Usage();
  const int pak = OpenPak(argv[0], kPakStreamFlags);
  if (pak < 0) return 1;
  const PakArchive& a = Paks.PakArchives[pak];
  // The member count is stored low byte first in header bytes 4 to 7, so 2C 01 00 00 means 300.
  const std::uint32_t n = std::uint32_t(a.header[4]) | std::uint32_t(a.header[5]) << 8 |
                          std::uint32_t(a.header[6]) << 16 | std::uint32_t(a.header[7]) << 24;
  for (std::uint32_t i = 0; i < n; ++i) {
    const PakDirEntry& e = a.directory[i];
    // A hostile name's control and non-ASCII bytes are shown escaped, never sent to the terminal.
    std::string name;
    // A name may fill its whole field with no terminator, hence strnlen.
    for (std::size_t k = 0; k < strnlen(e.name, kPakNameSize); ++k) {
      const auto c = static_cast<unsigned char>(e.name[k]);
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      name += (c < 0x20 || c >= 0x7F) ? std::string(hex) : std::string(1, char(c));
    }
    std::printf("%10u %10u %s\n", e.offset, e.size, name.c_str());
  }
  (void)ClosePak(pak);
  return 0;
}

int Cat(int argc, char** argv) {
  std::optional<bool> text;
  while (argc > 0 && argv[0][0] == '-') {
    if (!std::strcmp(argv[0], "--text"))
      text = true;
    else if (!std::strcmp(argv[0], "--binary"))
      text = false;
    else
      return Usage();
    ++argv;
    --argc;
  }
  if (argc != 2) return Usage();
  const int pak = OpenPak(argv[0], kPakStreamFlags);
  if (pak < 0) return 1;
  const char* member = argv[1];
  int rc = 1;
  // An explicit option wins; otherwise the writer's own rule for the name decides, so that packing
  // and printing agree by default.
  if (text.value_or(content::PakWriter::IsTextByDefault(member))) {
    const int h = OpenPakFile(pak, member, "t");
    if (h >= 0) {
      rc = std::fwrite(Paks.PakFiles[h].buffer, 1, Paks.PakFiles[h].size, stdout) == Paks.PakFiles[h].size ? 0 : 1;
      (void)ClosePakFile(h);
    }
  } else {
    const int size = PakFileSize(pak, member);
    // An empty member is a success that prints nothing. A negative size leaves rc at 1.
    if (size == 0) {
      rc = 0;
    } else if (size > 0) {
      std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
      const int got = LoadPakFile(pak, member, data.data(), 0, false, static_cast<std::uint32_t>(size));
      if (got == size) rc = std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
    }
  }
  (void)ClosePak(pak);
  return rc;
}

// The content error the game would show in its box, and where the reader stood.
void PrintContentError(const char* text, const char* caption, int code) {
  const std::string place = level::ContentPlace();
  std::fprintf(stderr, "pak: content error %d: %s / %s%s%s\n", code, caption, text, place.empty() ? "" : ", at ",
               place.c_str());
  // Ends the process here, so Check gets past its load only when no fatal content error was
  // raised.
  std::exit(1);
}

int Check(int argc, char** argv) {
  if (argc < 1 || argc > 2) return Usage();
  // Made absolute before the chdir below, which would otherwise change what a relative path refers
  // to.
  const fs::path archive = fs::absolute(argv[0]);
  const int number = argc == 2 ? std::atoi(argv[1]) : 5;
  std::string stem = archive.stem().string();
  if (::chdir(archive.parent_path().c_str()) != 0) {
    std::perror(archive.parent_path().c_str());
    return 1;
  }
  // Opened and closed once just to test it, so an unreadable archive is reported before any window
  // is made.
  const int pak = OpenPak(archive.filename().c_str(), kPakStreamFlags);
  if (pak < 0) return 1;
  (void)ClosePak(pak);
  // Must be in place before Load, during which content errors can arise.
  level::SetFatalErrorHook(PrintContentError);
  os::WindowDesc wd;
  wd.width = 640;
  wd.height = 480;
  os::Window* window = os::CreateAppWindow(wd);
  if (!window || !level_session::OpenView(window)) {
    std::fputs("pak: no display\n", stderr);
    return 1;
  }
  // The shared sounds, frames and templates come from the global archive, the texts from the language one.
  if (!level_session::OpenGame()) {
    std::fprintf(stderr, "pak: no global.pak beside %s: the game folder's archives go with it\n",
                 archive.filename().c_str());
    return 1;
  }
  level_session::Load(stem.c_str(), number);
  for (const auto& w : level_session::LayersOutOfFirstView()) std::fprintf(stderr, "warning: %s\n", w.c_str());
  std::printf("%s loads as level %d: %d layers, %d actors, %d objects\n", archive.filename().c_str(), number,
              Layers.LayerCount, ActorDefs.ActorDefCount, LevelObjects.LevelObjectCount);
  level::UnloadLevel();
  ShutdownDisplay();
  os::DestroyAppWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before any verb runs, since the verbs open archives and their failures are reported
  // through this hook.
  SetIoErrorHook(PrintError);
  if (argc < 2) return Usage();
  const std::string verb = argv[1];
  if (verb == "pack") return Pack(argc - 2, argv + 2);
  if (verb == "list") return List(argc - 2, argv + 2);
  if (verb == "cat") return Cat(argc - 2, argv + 2);
  if (verb == "check") return Check(argc - 2, argv + 2);
  return Usage();
}
