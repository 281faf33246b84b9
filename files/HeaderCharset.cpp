// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/HeaderCharset.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsKeywordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '[' || c == ']';
}

// The tokens of the PO grammar that the header needs: keywords and strings, with comments and
// white space between them skipped.
class THeaderLexer
{
public:
    enum class TToken
    {
        Keyword,
        String,
        End,   // the bytes end here
        Other, // anything else: no header entry follows
    };

    explicit THeaderLexer(QByteArrayView bytes) : FBytes(bytes) {}

    // The next token; its text (the keyword, or the string's content with its escapes as they
    // stand) in Text.
    TToken Next()
    {
        SkipBlanksAndComments();
        if (FAt == FBytes.size())
            return TToken::End;
        const qsizetype start = FAt;
        if (FBytes[FAt] == '"') {
            ++FAt;
            while (FAt < FBytes.size() && FBytes[FAt] != '"') {
                if (FBytes[FAt] == '\n' || FBytes[FAt] == '\r')
                    return TToken::Other; // a string ends on its own line
                FAt += FBytes[FAt] == '\\' ? 2 : 1;
            }
            if (FAt >= FBytes.size())
                return TToken::End;
            Text = FBytes.sliced(start + 1, FAt - start - 1);
            ++FAt;
            return TToken::String;
        }
        while (FAt < FBytes.size() && IsKeywordChar(FBytes[FAt]))
            ++FAt;
        if (FAt == start)
            return TToken::Other;
        if (FAt == FBytes.size())
            return TToken::End; // the keyword may go on
        Text = FBytes.sliced(start, FAt - start);
        return TToken::Keyword;
    }

    QByteArrayView Text;

private:
    void SkipBlanksAndComments()
    {
        while (FAt < FBytes.size()) {
            if (IsSpace(FBytes[FAt])) {
                ++FAt;
            } else if (FBytes[FAt] == '#') {
                while (FAt < FBytes.size() && FBytes[FAt] != '\n' && FBytes[FAt] != '\r')
                    ++FAt;
            } else {
                break;
            }
        }
    }

    QByteArrayView FBytes;
    qsizetype FAt = 0;
};

QByteArray CharsetOf(const QByteArray& header)
{
    constexpr QByteArrayView Charset = "charset=";
    const qsizetype at = header.indexOf(Charset);
    if (at < 0)
        return {};
    const qsizetype value = at + Charset.size();
    qsizetype end = value;
    while (end < header.size() && !IsSpace(header[end]) && header[end] != '\\' &&
           header[end] != ';')
        ++end;
    return header.sliced(value, end - value);
}

} // namespace

std::optional<QByteArray> HeaderCharset(QByteArrayView bytes, bool whole)
{
    using TToken = THeaderLexer::TToken;
    THeaderLexer lexer(bytes);
    // What the bytes hold when they end early: the whole file has said no header, a part of it
    // has not said yet.
    auto cut = [whole] { return whole ? std::optional<QByteArray>(QByteArray()) : std::nullopt; };

    TToken token = lexer.Next();
    if (token == TToken::End)
        return cut();
    if (token != TToken::Keyword || lexer.Text != QByteArrayView("msgid"))
        return QByteArray();
    // The msgid: strings that are all empty.
    bool strings = false;
    while ((token = lexer.Next()) == TToken::String) {
        if (!lexer.Text.isEmpty())
            return QByteArray();
        strings = true;
    }
    if (token == TToken::End)
        return cut();
    if (!strings || token != TToken::Keyword || lexer.Text != QByteArrayView("msgstr"))
        return QByteArray();
    QByteArray header;
    while ((token = lexer.Next()) == TToken::String)
        header += lexer.Text;
    if (token == TToken::End && !whole)
        return std::nullopt;
    return CharsetOf(header);
}
