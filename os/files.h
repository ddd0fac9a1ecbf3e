// Loose files of the working directory. The game forms one name in either case
// ("LEVEL05.PAK", "level05.PAK"), so a name is looked up exactly, then without
// regard to ASCII case, one path component at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace os {

// Writes the name of an existing file or directory that matches `name` into
// out (capacity cap). Returns false when nothing matches or out is too small.
[[nodiscard]] bool ResolveFileName(const char* name, char* out, std::size_t cap);

// fopen with the lookup above, of regular files only. Every stream is binary;
// for a mode that creates a file, an existing match is reused and otherwise the
// name is taken as given.
std::FILE* OpenStream(const char* name, const char* mode);

// A read-only descriptor with the lookup above, or -1. Regular files only.
[[nodiscard]] int OpenReadDescriptor(const char* name);

// True for an existing regular file that can be opened for reading.
bool IsReadableFile(const char* name);

// open() of exactly `path` that never waits (a FIFO or device would block it)
// and keeps regular files only; -1 for anything else. Safe in a signal handler.
[[nodiscard]] int OpenRegularFile(const char* path, int flags, unsigned perm = 0);

// Length of an open descriptor, or -1.
std::int64_t DescriptorLength(int fd);

}  // namespace os
