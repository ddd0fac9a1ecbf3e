// The settings store's file: a small header, then records of name, type, length and bytes.
#include "os/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/le_bytes.h"

namespace os {
namespace {
// Keeps named settings in memory and stores them in one file. OpenSettingsStore reads the file
// into the shared State g; reads, writes and deletes work on that copy, and CommitSettingsStore
// writes it back, so closing without a commit drops the changes. Damage does not fail an open: the
// values before it are kept and SettingsStoreDamaged reports it. StoreFile picks the file for
// creating, opening, committing and setting aside. Nothing here locks g, so calls must not
// overlap.
constexpr char kMagic[8] = {'T', 'R', 'X', 'S', 'T', 'O', 'R', '1'};

struct Value {
  std::string name;
  StoreType type;
  std::vector<std::uint8_t> bytes;
};

struct State {
  std::string overridePath;
  bool open = false;
  bool damaged = false;  // the file opened last did not read to its end as values
  std::vector<Value> values;
  // Borrowed from SetStoreRecords, so the table must outlive its use here.
  const StoreRecord* records = nullptr;
  std::size_t recordCount = 0;
  // Holds the latest failure; a later success does not clear it.
  char error[160] = "";
};
State g;

void SetError(int err) { std::snprintf(g.error, sizeof g.error, "%s", std::strerror(err)); }
void SetError(const char* text) { std::snprintf(g.error, sizeof g.error, "%s", text); }

// Folds ASCII letters only, so the result does not depend on the locale.
bool NameEquals(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The pointer is good only until g.values next grows or shrinks.
Value* Find(const char* name) {
  for (auto& v : g.values)
    if (NameEquals(v.name, name)) return &v;
  return nullptr;
}

bool ValidType(std::uint8_t t) { return t == 1 || t == 3 || t == 4; }

// The records the game knows, as they stand in the values read.
bool KnownRecordsWhole() {
  // Each record of group 0 must be present; those of any other group must be all present or all
  // absent. If group 2 has three records and the file holds two, both flags are set for it and the
  // check fails.
  bool groupSeen[256] = {}, groupMissing[256] = {};
  for (std::size_t i = 0; i < g.recordCount; ++i) {
    const StoreRecord& r = g.records[i];
    // The mask keeps the index inside the two arrays.
    const int group = r.group & 0xFF;
    const Value* v = Find(r.name);
    if (!v) {
      groupMissing[group] = true;
      continue;
    }
    groupSeen[group] = true;
    // A text may be shorter than its field, but the other types must match its size exactly.
    const bool sizeOk = r.type == StoreType::Text ? v->bytes.size() <= r.size : v->bytes.size() == r.size;
    if (v->type != r.type || !sizeOk) return false;
    if (r.valid && !r.valid(v->bytes.data(), v->bytes.size())) return false;
  }
  if (groupMissing[0]) return false;
  for (int i = 1; i < 256; ++i)
    if (groupSeen[i] && groupMissing[i]) return false;
  return true;
}

// Keeps the values before any damage; answers whether the whole file was values.
bool Parse(const std::vector<std::uint8_t>& file) {
  g.values.clear();
  if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return false;
  std::size_t p = sizeof kMagic;
  while (p < file.size()) {
    if (g.values.size() >= std::size_t(kStoreValueCount)) return false;
    const std::size_t nameLen = file[p];
    // Checks room for the length byte, name, type byte and four length bytes before any is read: a
    // 6-byte name needs 1 + 6 + 1 + 4 = 12 bytes.
    if (nameLen == 0 || nameLen > kStoreNameMax || file.size() - p < 1 + nameLen + 1 + 4) return false;
    std::string name(reinterpret_cast<const char*>(&file[p + 1]), nameLen);
    p += 1 + nameLen;
    const std::uint8_t type = file[p++];
    const std::uint32_t len = le::U32(&file[p]);
    p += 4;
    // Compares len with the bytes left, not p + len with the size, so the sum cannot overflow.
    if (!ValidType(type) || len > kStoreValueMax || file.size() - p < len) return false;
    // Find compares only up to a NUL and stops at the first match, so a name with a NUL or a
    // repeated name could not be looked up properly.
    if (name.find('\0') != std::string::npos || Find(name.c_str())) return false;
    g.values.push_back(
        {name, StoreType(type), std::vector<std::uint8_t>(file.begin() + long(p), file.begin() + long(p + len))});
    p += len;
  }
  return true;
}

// The biggest file a store of full values makes; anything longer is damage.
constexpr std::size_t kStoreFileMax = std::size_t(kStoreValueCount) * (kStoreValueMax + 80);

bool WriteAll(int fd, const std::vector<std::uint8_t>& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, or the loop might never end.
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

bool MakeParents(const std::string& path) {
  // Starts past a leading slash and leaves out the last component: "/a/b/settings" makes "/a" and
  // then "/a/b".
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const std::string dir = path.substr(0, i);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Writes a temporary file beside the target, syncs it and renames it over path, so a failure part
// way leaves the old file whole. The values are taken by copy because they are sorted here.
bool WriteFile(const std::string& path, std::vector<Value> values) {
  // Others first, then the known ones in the table's order.
  auto rank = [](const Value& v) {
    for (std::size_t i = 0; i < g.recordCount; ++i)
      if (NameEquals(v.name, g.records[i].name)) return i + 1;
    return std::size_t(0);
  };
  // The sort must be stable: values outside the table all rank 0 and so keep their order.
  std::stable_sort(values.begin(), values.end(), [&](const Value& a, const Value& b) { return rank(a) < rank(b); });
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  for (const auto& v : values) {
    // The length takes one byte, so kStoreNameMax must stay below 256.
    out.push_back(std::uint8_t(v.name.size()));
    out.insert(out.end(), v.name.begin(), v.name.end());
    out.push_back(std::uint8_t(v.type));
    const std::uint32_t len = std::uint32_t(v.bytes.size());
    std::uint8_t lenBytes[4];
    le::PutU32(lenBytes, len);
    out.insert(out.end(), lenBytes, lenBytes + 4);
    out.insert(out.end(), v.bytes.begin(), v.bytes.end());
  }
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());
  // After the unlink, O_EXCL makes sure that the file is new and ours, not a leftover or a link.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(errno);
    return false;
  }
  bool ok = WriteAll(fd, out) && ::fsync(fd) == 0;
  if (!ok) SetError(errno ? errno : EIO);
  if (::close(fd) != 0 && ok) {
    SetError(errno);
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    SetError(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// The file the store reads and writes: the path, or the regular file of this
// user that a symbolic link there names. False (and the reason kept) otherwise.
bool StoreFile(std::string* out) {
  char path[4096];
  if (!SettingsStorePath(path, sizeof path)) {
    SetError("no home or config folder is known");
    return false;
  }
  struct stat st;
  *out = path;
  // A path that is missing or is no link is used as it stands.
  if (::lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  char* real = ::realpath(path, nullptr);
  if (!real) {
    // A link whose file was moved aside: the fresh store goes where it pointed.
    char target[4096];
    const ssize_t n = errno == ENOENT ? ::readlink(path, target, sizeof target - 1) : -1;
    if (n <= 0) {
      SetError(errno);
      return false;
    }
    // readlink adds no terminator, which is why one byte of the buffer was held back.
    target[n] = 0;
    // A relative target counts from the link's own folder: /a/b/settings linking to ../s gives
    // /a/b/../s.
    const std::string link = path;
    *out = target[0] == '/' ? std::string(target) : link.substr(0, link.rfind('/') + 1) + target;
    return true;
  }
  *out = real;
  std::free(real);
  if (::stat(out->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    SetError("it links to something other than a file of this user");
    return false;
  }
  return true;
}
}  // namespace

bool SettingsStorePath(char* out, std::size_t cap) {
  if (!out || cap == 0) return false;
  int n = 0;
  if (!g.overridePath.empty()) {
    n = std::snprintf(out, cap, "%s", g.overridePath.c_str());
  } else {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
    if (xdg && xdg[0] == '/')
      n = std::snprintf(out, cap, "%s/trandolux/settings", xdg);
    else if (home && home[0])
      n = std::snprintf(out, cap, "%s/.config/trandolux/settings", home);
    else
      return false;
  }
  // snprintf returns the length it wanted, so a value of cap or more means that the path was cut.
  return n > 0 && std::size_t(n) < cap;
}

// Null or an empty string goes back to the path taken from the environment.
void SetSettingsStorePath(const char* path) { g.overridePath = path ? path : ""; }

void SetStoreRecords(const StoreRecord* records, std::size_t count) {
  g.records = records;
  g.recordCount = records ? count : 0;
}

const char* SettingsStoreError() { return g.error; }

// Replaces the store file with just these two values. It neither opens the store nor changes the
// values in g.
bool CreateSettingsStore(const char* directory, const char* server) {
  std::string path;
  if (!StoreFile(&path)) return false;
  if (!MakeParents(path)) {
    SetError(errno);
    return false;
  }
  std::vector<Value> values;
  const std::string d = directory ? directory : "", s = server ? server : "";
  values.push_back({"Directory", StoreType::Text, std::vector<std::uint8_t>(d.begin(), d.end())});
  values.push_back({"Server", StoreType::Text, std::vector<std::uint8_t>(s.begin(), s.end())});
  return WriteFile(path, values);
}

bool OpenSettingsStore() {
  g.open = false;
  g.damaged = false;
  g.values.clear();
  std::string path;
  if (!StoreFile(&path)) return false;
  // A FIFO or device planted at the path would block the read for ever.
  const int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    SetError(errno ? errno : EINVAL);
    return false;
  }
  std::vector<std::uint8_t> file;
  std::uint8_t buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetError(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    file.insert(file.end(), buf, buf + n);
    // Stops soon after the limit, so an oversized file cannot fill memory; the size test below
    // marks it as damaged.
    if (file.size() > kStoreFileMax) break;
  }
  ::close(fd);
  // Parse must come first, since it fills the values that KnownRecordsWhole checks.
  g.damaged = !Parse(file) || file.size() > kStoreFileMax || !KnownRecordsWhole();
  g.open = true;
  return true;
}

bool SettingsStoreOpen() { return g.open; }

bool SettingsStoreDamaged() { return g.open && g.damaged; }

// Tries "settings.damaged", then "settings.damaged-2" up to "-999", and leaves the chosen name in
// kept. The values in memory stay as they are.
bool SetAsideSettingsStore(char* kept, std::size_t cap) {
  std::string file;
  if (!kept || cap == 0 || !StoreFile(&file)) return false;
  const char* path = file.c_str();
  // A name no earlier damage took, so no kept file is ever overwritten.
  for (int n = 1; n < 1000; ++n) {
    const int len =
        n == 1 ? std::snprintf(kept, cap, "%s.damaged", path) : std::snprintf(kept, cap, "%s.damaged-%d", path, n);
    if (len <= 0 || std::size_t(len) >= cap) return false;
    // link() refuses an existing name, where rename() would replace it.
    if (::link(path, kept) == 0) return ::unlink(path) == 0;
    if (errno == EEXIST) continue;
    // A file system without hard links: the name was free a moment ago.
    return ::access(kept, F_OK) != 0 && ::rename(path, kept) == 0;
  }
  return false;
}

bool ReadStoreValue(const char* name, StoreType type, void* dst, std::size_t size) {
  if (!g.open || !name || !dst || size == 0) return false;
  const Value* v = Find(name);
  if (!v || v->type != type) return false;
  if (type == StoreType::Text) {
    if (v->bytes.size() > size) return false;
    std::memset(dst, 0, size);
    // An empty text has no bytes to copy (and its buffer may be null).
    if (!v->bytes.empty()) std::memcpy(dst, v->bytes.data(), v->bytes.size());
    // Ends the text even when the stored bytes fill dst completely.
    static_cast<char*>(dst)[size - 1] = 0;
    return true;
  }
  if (v->bytes.size() != size) return false;
  std::memcpy(dst, v->bytes.data(), size);
  return true;
}

bool WriteStoreValue(const char* name, StoreType type, const void* data, std::size_t size) {
  if (!g.open || !name || !*name || std::strlen(name) > kStoreNameMax || size > kStoreValueMax) return false;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // Null data stores an empty value, whatever size says.
  std::vector<std::uint8_t> bytes(p, p + (data ? size : 0));
  if (Value* v = Find(name)) {
    // A write may change the type as well; the name keeps the spelling it was first stored with.
    v->type = type;
    v->bytes = std::move(bytes);
    return true;
  }
  if (g.values.size() >= std::size_t(kStoreValueCount)) return false;
  g.values.push_back({name, type, std::move(bytes)});
  return true;
}

bool DeleteStoreValue(const char* name) {
  if (!g.open || !name) return false;
  for (auto it = g.values.begin(); it != g.values.end(); ++it)
    if (NameEquals(it->name, name)) {
      g.values.erase(it);
      return true;
    }
  return false;
}

// After a damaged open this writes only the values that Parse kept, so call SetAsideSettingsStore
// first if the old file matters.
bool CommitSettingsStore() {
  if (!g.open) return false;
  std::string path;
  if (!StoreFile(&path)) return false;
  return WriteFile(path, g.values);
}

void CloseSettingsStore() {
  g.open = false;
  g.values.clear();
}

}  // namespace os
