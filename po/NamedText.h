// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

// A text in a file that a library reading files by name alone (libgettextpo) can open: a file
// in memory where the system allows, else a temporary file. The file lives as long as the
// object.
class TNamedText
{
public:
    // The parts, one after the other, make the text. Raises EQuillbridgeError, "what: why",
    // when no file can be written.
    TNamedText(std::initializer_list<QByteArrayView> parts, const QString& what);
    ~TNamedText();
    TNamedText(const TNamedText&) = delete;
    TNamedText& operator=(const TNamedText&) = delete;

    // The name to open it by.
    QByteArray Name() const;

private:
    int FDescriptor = -1;
    QTemporaryFile FFallback;
};
