// The program's operator new and delete, counting every allocation and telling the program's own
// from those of the libraries: a call whose return address lies in the executable's code is ours.
// The counts are atomic, relaxed: only the benchmark reads them, between frames.
#include "allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" char __executable_start, etext;  // the executable's code, from the linker

static std::atomic<int64_t> ours{0}, anywhere{0};

int64_t allocationsMade() { return ours.load(std::memory_order_relaxed); }
int64_t allocationsAnywhere() { return anywhere.load(std::memory_order_relaxed); }

static void* allocate(std::size_t size, const void* caller) {
    anywhere.fetch_add(1, std::memory_order_relaxed);
    if (caller >= &__executable_start && caller < &etext) ours.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// As the standard operator new: the new-handler (the tool's ends with its line) gets each failure.
static void* allocateOrHandle(std::size_t size, const void* caller) {
    for (;;) {
        if (void* p = allocate(size, caller)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* operator new(std::size_t size) { return allocateOrHandle(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return allocateOrHandle(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, __builtin_return_address(0));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
