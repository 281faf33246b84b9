// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ApertiumFormat.h"

#include <QStringDecoder>

namespace {
// Converts plain text to the escaped byte stream that a running pipeline reads, and converts its
// answer back. Both directions walk UTF-8 bytes one by one, which is sound because the characters
// they look for are ASCII and so never occur inside a multi-byte sequence. What the way in adds
// (backslashes, brackets, ".[]"), the way back takes out, so the two must be changed together.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool EndsSentence(char c)
{
    return c == '.' || c == '!' || c == '?' || c == ':' || c == ';';
}
} // namespace

QByteArray ToApertiumStream(const QString& text)
{
    static const QByteArray special = "\\[]<>^$@{}/";
    const QByteArray utf8 = text.toUtf8();
    QByteArray stream;
    stream.reserve(utf8.size() + utf8.size() / 4 + 8);
    char last = 0; // the last character that is not white space
    for (qsizetype i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (!IsBlank(c)) {
            if (special.contains(c))
                stream += '\\';
            stream += c;
            last = c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < utf8.size() && IsBlank(utf8[end]))
            ++end;
        const QByteArray run = utf8.mid(i, end - i);
        if (run == " ") {
            // "Hi\nyou" becomes "Hi.[][\n]you.[]": the break follows "i", which ends no sentence,
            // so the mark goes before the block.
            stream += ' ';
        } else {
            // A line break after a word likely ends a sentence, which the tagger must know.
            if (run.contains('\n') && last != 0 && !EndsSentence(last))
                stream += ".[]";
            stream += '[' + run + ']';
        }
        i = end;
    }
    stream += ".[]";
    return stream;
}

QString FromApertiumStream(const QByteArray& stream, bool& ok)
{
    QByteArray plain;
    plain.reserve(stream.size());
    bool inBlock = false;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        // Escapes are tested first, so a bracket of the text itself never opens or closes a block.
        // The text's own ".[]" arrives as ".\[\]" and is kept.
        if (c == '\\' && i + 1 < stream.size()) {
            plain += stream[++i];
        } else if (!inBlock && c == '.' && stream.mid(i, 3) == ".[]") {
            i += 2; // the possible sentence end that the way in added
        } else if (!inBlock && c == '[') {
            inBlock = true;
        } else if (inBlock && c == ']') {
            inBlock = false;
        } else {
            plain += c;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(plain);
    ok = !decoder.hasError();
    return text;
}
