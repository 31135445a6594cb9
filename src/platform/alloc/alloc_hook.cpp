// Replaces the global operator new/delete so that allocations can be counted per frame.
// Linked into the game, the tests and the benchmarks; the counters live in the runtime.
#include <cstdlib>
#include <new>

#include "platform/runtime/AllocStats.h"

namespace {
// Its constructor runs during static initialisation, so a program linked with these operators
// reports itself as hooked.
struct MarkOnLoad {
  MarkOnLoad() { engine::AllocStats::MarkHooked(); }
} markOnLoad;

void* Allocate(std::size_t size) {
  // Record must not allocate through new, or it would re-enter this function without end. It sees
  // the requested size, and failed requests count too.
  engine::AllocStats::Record(size);
  // malloc(0) may return null, which would be taken for a failure below.
  if (size == 0) size = 1;
  void* p = std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  engine::AllocStats::Record(size);
  auto a = static_cast<std::size_t>(align);
  // aligned_alloc expects a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  // A size of 0 stays 0 and is raised to one full alignment next.
  std::size_t rounded = (size + a - 1) / a * a;
  if (rounded == 0) rounded = a;
  void* p = std::aligned_alloc(a, rounded);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program, so failure becomes null here.
  try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
// Memory from both malloc and aligned_alloc goes back through free, so the forms below can ignore
// size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
