// SPDX-License-Identifier: GPL-3.0-or-later
// The program's global allocation functions: the standard ones, except that a large block is
// advised onto huge pages before anything touches it. The blocks that matter are the editors'
// text and style buffers, which Scintilla allocates for a whole catalogue at once and fills with
// zeros: for a catalogue of a million lines that is some 17,000 page faults in 4 KB pages, a
// fifth of a second on a virtual machine, and a few dozen with huge pages.
//
// The sanitizer build runs them too: they take their blocks from malloc and give them back to
// free, which the sanitizer's runtime checks as it checks any other.

#include "base/HugePages.h"

#include <cstdlib>
#include <new>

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

// The non-throwing forms take their blocks from the same place, so that a block from either form
// may go back through any operator delete (std::stable_sort's buffer is one of them).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
