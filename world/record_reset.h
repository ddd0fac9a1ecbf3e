// Rebuilding a module's record in place: its start-up state without a copy on the stack.
#pragma once
#include <memory>

// Value-initialised: zeroed first (padding too), then the member initialisers, so
// the record matches a fresh one byte for byte and may point into itself.
template <class Record>
void RebuildRecord(Record& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}
