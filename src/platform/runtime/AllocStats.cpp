/*
 * Keeps process-wide allocation totals in relaxed atomics. Record makes two separate additions, so
 * another thread may briefly see the new count with the old byte total.
 */
#include "platform/runtime/AllocStats.h"

#include <atomic>

namespace engine::AllocStats {
namespace {
// Constant initialisation makes these usable before any dynamic initialiser allocates.
std::atomic<bool> hooked{false};
std::atomic<uint64_t> count{0};
std::atomic<uint64_t> bytes{0};
}  // namespace

bool Hooked() { return hooked.load(std::memory_order_relaxed); }
uint64_t Count() { return count.load(std::memory_order_relaxed); }
uint64_t Bytes() { return bytes.load(std::memory_order_relaxed); }
void MarkHooked() { hooked.store(true, std::memory_order_relaxed); }
void Record(uint64_t n) {
  count.fetch_add(1, std::memory_order_relaxed);
  bytes.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace engine::AllocStats
