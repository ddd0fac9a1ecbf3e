// Keeps the large blocks a fuzz target frees for the next input of the same size. Under
// the address sanitizer every large block is a fresh mapping, and zeroing its new pages
// costs more than the code under test; a kept block is poisoned while it waits, so a use
// after its free is still reported.
//
// Include it in one target only: it replaces the global operator new and delete.
#pragma once
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

namespace block_cache {

constexpr std::size_t kLarge = 16 * 1024;
constexpr int kSlots = 8;

struct Cache {
  std::mutex lock;
  void* blocks[kSlots] = {};
  std::size_t sizes[kSlots] = {};
};

inline Cache& Get() {
  static Cache* cache = new (std::malloc(sizeof(Cache))) Cache;  // never freed: used until exit
  return *cache;
}

inline void* Take(std::size_t size) {
  if (size >= kLarge) {
    Cache& c = Get();
    std::lock_guard<std::mutex> hold(c.lock);
    for (int i = 0; i < kSlots; ++i)
      if (c.blocks[i] && c.sizes[i] == size) {
        void* p = c.blocks[i];
        c.blocks[i] = nullptr;
        __asan_unpoison_memory_region(p, size);
        return p;
      }
  }
  return std::malloc(size ? size : 1);
}

inline void Give(void* p) {
  if (!p) return;
  const std::size_t size = __sanitizer_get_allocated_size(p);
  if (size >= kLarge) {
    Cache& c = Get();
    std::lock_guard<std::mutex> hold(c.lock);
    for (int i = 0; i < kSlots; ++i)
      if (!c.blocks[i]) {
        __asan_poison_memory_region(p, size);
        c.blocks[i] = p;
        c.sizes[i] = size;
        return;
      }
  }
  std::free(p);
}

inline void* TakeOrThrow(std::size_t size) {
  void* p = Take(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace block_cache

void* operator new(std::size_t size) { return block_cache::TakeOrThrow(size); }
void* operator new[](std::size_t size) { return block_cache::TakeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return block_cache::Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return block_cache::Take(size); }
void operator delete(void* p) noexcept { block_cache::Give(p); }
void operator delete[](void* p) noexcept { block_cache::Give(p); }
void operator delete(void* p, std::size_t) noexcept { block_cache::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { block_cache::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { block_cache::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { block_cache::Give(p); }
