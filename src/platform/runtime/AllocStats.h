// Heap allocation counters. They count only in binaries linked with the alloc_hook
// library, which replaces the global operator new; Hooked() says whether that is so.
#pragma once

#include <cstdint>

namespace engine::AllocStats {

bool Hooked();
uint64_t Count();   // allocations made since the process started
uint64_t Bytes();   // bytes requested by those allocations

// Internal: called by the hook.
void MarkHooked();
void Record(uint64_t bytes);

// Counts allocations between construction and Taken().
class Scope {
 public:
  Scope() : start_(Count()) {}
  uint64_t Taken() const { return Count() - start_; }

 private:
  uint64_t start_;
};

}  // namespace engine::AllocStats
