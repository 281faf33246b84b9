// The program's global allocation functions: the standard ones, except that a large block is
// advised onto huge pages before anything touches it. The blocks that matter are the editors'
// text and style buffers, which Scintilla allocates for a whole catalogue at once and fills with
// zeros: for a catalogue of a million lines that is some 17,000 page faults in 4 KB pages, a
// fifth of a second on a virtual machine, and a few dozen with huge pages.
//
// Left out of sanitizer builds, whose runtime replaces these functions itself.

#include "base/HugePages.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QB_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QB_SANITIZED_BUILD 1
#endif

#if !defined(QB_SANITIZED_BUILD)

void* operator new(std::size_t size)
{
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            AdviseHugePages(block, size);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

#endif
