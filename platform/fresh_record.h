// Puts a large state record back to its start-up values where it lies, so the
// fresh copy an assignment would build never lands on the stack.
#pragma once
#include <memory>

// Value-initialised: zeroed first (padding too), then the member initialisers, so
// the record matches a fresh one byte for byte and may point into itself.
template <class T>
void RebuildInPlace(T& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}
