// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a document: the UTF-8 test, the header's charset, decoding in each encoding,
// and the two ways of splitting a text into lines.
#include "files/HeaderCharset.h"
#include "FuzzSupport.h"
#include "lines/LineList.h"
#include "lines/QuotedString.h"
#include "lines/Utf8Lines.h"
#include "text/TextCodec.h"

#include <QStringDecoder>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
void CheckUtf8Test(const QByteArray& bytes)
{
    bool withBom = true;
    const bool utf8 = LooksLikeUtf8(bytes, withBom);
    FUZZ_CHECK(withBom == bytes.startsWith("\xEF\xBB\xBF"), "the mark is seen exactly when there");
    FUZZ_CHECK(!withBom || utf8, "a mark alone means UTF-8");
}

// UTF-8 keeps every byte, well-formed or not, and the three ways of decoding agree.
void CheckUtf8(const QByteArray& bytes)
{
    const QString text = DecodeText(bytes, TextEncoding::UTF8);
    FUZZ_CHECK(EncodeText(text, TextEncoding::UTF8) == bytes, "UTF-8 gives its bytes back");

    QString appended = u"x"_s;
    AppendUtf8Decoded(appended, bytes);
    FUZZ_CHECK(QStringView(appended).sliced(1) == text, "appending decodes as a whole text does");

    std::vector<char16_t> units(std::size_t(bytes.size()) + 1);
    const qsizetype count = DecodeUtf8Units(bytes, units.data());
    FUZZ_CHECK(QStringView(units.data(), count) == text, "decoding into a buffer agrees");

    QByteArray encoded = "y";
    AppendUtf8Encoded(encoded, text);
    FUZZ_CHECK(QByteArrayView(encoded).sliced(1) == bytes, "appending encodes as a whole does");

    // With the escaped bytes replaced, the result is well-formed UTF-8 that decodes without any.
    const QByteArray clean = EncodeText(text, TextEncoding::UTF8, TEscapedBytes::Replace);
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                      QStringConverter::Flag::ConvertInitialBom);
    const QString reread = strict.decode(clean);
    FUZZ_CHECK(!strict.hasError() && reread.size() == text.size(),
               "replacing gives well-formed UTF-8, a character for each unit");
}

void CheckUtf16AndAnsi(const QByteArray& bytes)
{
    const QByteArray even = bytes.left(bytes.size() & ~qsizetype(1));
    for (const TextEncoding encoding : {TextEncoding::UTF16LE, TextEncoding::UTF16BE}) {
        const QString text = DecodeText(bytes, encoding);
        FUZZ_CHECK(text.size() == bytes.size() / 2, "a unit for every two bytes");
        FUZZ_CHECK(EncodeText(text, encoding) == even, "UTF-16 gives its bytes back");
    }
    // The code page may lack a byte's character; what it gives once, it gives again.
    const QString ansi = DecodeText(bytes, TextEncoding::Ansi);
    FUZZ_CHECK(DecodeText(EncodeText(ansi, TextEncoding::Ansi), TextEncoding::Ansi) == ansi,
               "the code page is stable after one pass");
}

// The header's charset read from the first part of a file is what the whole file gives: a
// verdict taken before the end of the bytes read is never undone by the bytes after them.
void CheckHeaderCharset(const QByteArray& bytes)
{
    const std::optional<QByteArray> whole = HeaderCharset(bytes, true);
    FUZZ_CHECK(whole.has_value(), "the whole file always gives a verdict");
    for (qsizetype cut = 0; cut <= bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 8)) {
        const std::optional<QByteArray> part =
            HeaderCharset(QByteArrayView(bytes).first(cut), false);
        FUZZ_CHECK(!part || part == whole, "a part's verdict stands for the whole");
    }
}

bool HasOneBreakForm(const QString& text)
{
    const qsizetype cr = text.count(u'\r');
    const qsizetype lf = text.count(u'\n');
    const qsizetype ls = text.count(QChar(0x2028));
    const int forms = (cr > 0) + (lf > 0) + (ls > 0);
    if (forms <= 1)
        return true;
    return ls == 0 && cr == lf && text.count(u"\r\n"_s) == cr;
}

// TLineList splits the decoded text and TUtf8Lines the bytes themselves: the same lines.
void CheckLines(const QByteArray& bytes)
{
    const QString text = DecodeText(bytes, TextEncoding::UTF8);
    TLineList lines;
    lines.SetText(text);
    TUtf8Lines utf8;
    utf8.SetText(bytes);
    FUZZ_CHECK(lines.Count() == utf8.Count(), "both split into as many lines");
    for (int i = 0; i < lines.Count(); ++i) {
        const QStringView line = lines.Get(i);
        FUZZ_CHECK(!line.contains(u'\n'), "no line holds an LF");
        for (qsizetype k = 0; k < line.size(); ++k) {
            if (line[k] != u'\r' && line[k] != QChar(0x2028))
                continue;
            const bool run =
                line[k] == QChar(0x2028) && k + 1 < line.size() && line[k + 1] == u'\r';
            FUZZ_CHECK(!run && EndsInsideQuotedString(line.utf16(), line.utf16() + k),
                       "a line holds a lone CR or U+2028 only inside a message's string");
        }
        FUZZ_CHECK(utf8.Get(i) == line, "the same line either way");
        FUZZ_CHECK(EncodeText(line, TextEncoding::UTF8) == utf8.Bytes(i), "the same bytes");
    }
    if (HasOneBreakForm(text))
        FUZZ_CHECK(lines.GetFileText() == text, "one kind of break comes back as it was");
    FUZZ_CHECK(lines.IsEmpty() == lines.GetText().isEmpty(), "empty exactly when the text is");

    // The editor's forms: lines joined with LF, decoded in one pass with their ends recorded,
    // and the UTF-8 copy of a line list.
    if (utf8.Count() > 0) {
        const QByteArrayView joined = utf8.Joined(0, utf8.Count() - 1);
        std::vector<char16_t> units(std::size_t(joined.size()) + 1);
        std::vector<qsizetype> ends;
        const qsizetype count = DecodeUtf8Lines(joined, units.data(), ends, 0);
        FUZZ_CHECK(ends.size() == std::size_t(utf8.Count()), "an end for every line");
        FUZZ_CHECK(ends.back() == count, "the last end is the size");
        qsizetype start = 0;
        for (int i = 0; i < utf8.Count(); ++i) {
            FUZZ_CHECK(QStringView(units.data() + start, ends[i] - start) == lines.Get(i),
                       "the joined lines decode line by line");
            start = ends[i];
        }
        TLineList added;
        added.AddUtf8Lines(utf8, 0, utf8.Count() - 1);
        FUZZ_CHECK(SameLines(added, lines), "adding UTF-8 lines gives the same lines");
    }
    const TUtf8Lines copied = ToUtf8Lines(lines);
    FUZZ_CHECK(copied.Count() == utf8.Count(), "the UTF-8 copy keeps the count");
    for (int i = 0; i < copied.Count(); ++i)
        FUZZ_CHECK(copied.Bytes(i) == utf8.Bytes(i), "the UTF-8 copy keeps the bytes");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    CheckUtf8Test(bytes);
    CheckUtf8(bytes);
    CheckUtf16AndAnsi(bytes);
    CheckHeaderCharset(bytes);
    CheckLines(bytes);
    return 0;
}
