// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// The backslash escapes of C strings, which PO strings follow as gettext's manual describes
// them, and the digits of their numeric forms. The page's script strings use the same ones, so
// the answer's decoding, the checks and the destination's writer read and write them from this
// one table.

// One single-letter escape: the letter after the backslash and the byte it stands for.
struct TEscape
{
    char Letter;
    char Value;
};

inline constexpr std::array<TEscape, 11> Escapes = {{{'n', '\n'},
                                                     {'t', '\t'},
                                                     {'r', '\r'},
                                                     {'a', '\a'},
                                                     {'b', '\b'},
                                                     {'f', '\f'},
                                                     {'v', '\v'},
                                                     {'\\', '\\'},
                                                     {'"', '"'},
                                                     {'\'', '\''},
                                                     {'?', '?'}}};

// The byte that "\letter" stands for, or -1 when letter starts no single-letter escape.
constexpr int EscapeValue(char16_t letter)
{
    for (const TEscape& escape : Escapes)
        if (letter == char16_t(escape.Letter))
            return escape.Value;
    return -1;
}

// The letter that writes value as "\letter", or 0 when no single-letter escape stands for it.
constexpr char EscapeLetter(char16_t value)
{
    for (const TEscape& escape : Escapes)
        if (value == char16_t(escape.Value))
            return escape.Letter;
    return 0;
}

// Whether c is a digit of an octal escape ("\101").
constexpr bool IsOctalDigit(char16_t c)
{
    return c >= u'0' && c <= u'7';
}

// The value of c as a hexadecimal digit ("\x41", either case), or -1 when it is none.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The same for the bytes of a page; a byte at 80 or above is no letter or digit.
constexpr int EscapeValue(char letter)
{
    return EscapeValue(char16_t(static_cast<unsigned char>(letter)));
}
constexpr bool IsOctalDigit(char c)
{
    return IsOctalDigit(char16_t(static_cast<unsigned char>(c)));
}
constexpr int HexDigitValue(char c)
{
    return HexDigitValue(char16_t(static_cast<unsigned char>(c)));
}
