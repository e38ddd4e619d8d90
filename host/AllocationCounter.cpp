#include "host/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Only the thread that started counting counts: an editor drawing on a
// thread of its own meanwhile is not the audio thread's doing.
thread_local bool counting = false;
std::atomic<long> count{0};

void* allocate(std::size_t size)
{
    if (counting) count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

namespace allocation_counter {
void start()
{
    count = 0;
    counting = true;
}
long stop()
{
    counting = false;
    return count.load();
}
}  // namespace allocation_counter

void* operator new(std::size_t size)
{
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
