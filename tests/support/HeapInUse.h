#pragma once

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' runtime exports it; the compiler's own header for it is not always installed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes this process holds from the heap now, over every thread: what a test of a bounded
// store measures before and after a long run. The sanitizers' allocator keeps its own count.
inline size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
