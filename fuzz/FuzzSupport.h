// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"

#include <cstdio>
#include <cstdlib>
#include <QByteArray>
#include <QString>

// A broken property stops the fuzzer as a crash would, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzFailure(#condition, what, __FILE__, __LINE__);                                     \
    } while (false)

[[noreturn]] inline void FuzzFailure(const char* condition, const char* what, const char* file,
                                     int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s (%s)\n", file, line, what, condition);
    std::abort();
}

// The input's bytes, without a copy: they live as long as the call.
inline QByteArray FuzzBytes(const unsigned char* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Takes the first byte off the input as a set of option bits; 0 for an empty input.
inline unsigned TakeFlags(const unsigned char*& data, std::size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

// Whether two line lists hold the same lines, line for line.
inline bool SameLines(const TLineList& one, const TLineList& other)
{
    if (one.Count() != other.Count())
        return false;
    for (int i = 0; i < one.Count(); ++i)
        if (one.Get(i) != other.Get(i))
            return false;
    return true;
}
