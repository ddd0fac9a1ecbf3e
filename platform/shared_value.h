// An atomic that a state record can copy, so a record with values another thread
// shares still resets by assigning a fresh one.
#pragma once
#include <atomic>

template <class T>
struct SharedValue : std::atomic<T> {
  constexpr SharedValue(T v = T{}) noexcept : std::atomic<T>(v) {}
  SharedValue(const SharedValue& o) noexcept : std::atomic<T>(o.load()) {}
  SharedValue& operator=(const SharedValue& o) noexcept {
    this->store(o.load());
    return *this;
  }
  SharedValue& operator=(T v) noexcept {
    this->store(v);
    return *this;
  }
};
