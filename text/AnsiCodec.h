#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system ANSI code page of the documents: Windows-1252, converted by ICU.
class TAnsiCodec
{
public:
    // The ICU name of the code page.
    static const char* CodePageName();
    // Decodes bytes of the code page; every byte maps to one character.
    static QString Decode(QByteArrayView bytes);
    // Encodes text into the code page; a character the code page cannot hold, and a lone
    // surrogate, becomes the converter's standard substitute byte.
    static QByteArray Encode(QStringView text);
};
