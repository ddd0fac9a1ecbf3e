// Puts a large state record back to its start-up values where it lies, so the
// fresh copy an assignment would build never lands on the stack.
#pragma once
#include <memory>

template <class T>
void RebuildInPlace(T& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}
