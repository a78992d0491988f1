// Running out of memory on demand: while an AllocLimit lives, every
// allocation through operator new of at least `bytes` fails as it would on a
// full machine (std::bad_alloc, or null from the nothrow forms). Small ones
// still succeed, so that the code that reports the failure can run.
//
// The replacement operators are defined here: include this header in exactly
// one source file of a test program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloc_limit {
inline size_t gLimit = SIZE_MAX;
inline size_t gRefused = 0;  // allocations refused since the limit was set

inline void* Get(size_t n) {
    if (n >= gLimit) {
        ++gRefused;
        return nullptr;
    }
    return std::malloc(n ? n : 1);
}
}  // namespace alloc_limit

class AllocLimit {
public:
    explicit AllocLimit(size_t bytes) {
        alloc_limit::gRefused = 0;
        alloc_limit::gLimit = bytes;
    }
    AllocLimit(const AllocLimit&) = delete;
    AllocLimit& operator=(const AllocLimit&) = delete;
    ~AllocLimit() { alloc_limit::gLimit = SIZE_MAX; }
    // Whether any allocation was refused.
    static bool Refused() { return alloc_limit::gRefused > 0; }
};

void* operator new(size_t n) {
    if (void* p = alloc_limit::Get(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = alloc_limit::Get(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return alloc_limit::Get(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return alloc_limit::Get(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
