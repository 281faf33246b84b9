// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/CharsetCodec.h"

#include "base/Errors.h"
#include "base/HugePages.h"
#include "text/TextCodec.h"

#include <algorithm>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// A kept byte b is U+DC00 + b: a lone low surrogate, which no charset decodes to.
constexpr char16_t FirstEscape = 0xDC00;
constexpr char16_t LastEscape = FirstEscape + 0xFF;

// ICU names a converter in at most 60 characters.
constexpr qsizetype MaxNameLength = 60;

// The name as a C string for the converter; empty when it cannot name a charset: ICU, behind
// Qt's converters, reads options after a comma, which no header means, and Qt takes "Locale" for
// the system's encoding, which no file can name.
QByteArray ConverterName(QByteArrayView name)
{
    if (name.isEmpty() || name.size() > MaxNameLength)
        return {};
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                             c == ':' || c == '+' || c == '(' || c == ')';
        if (!allowed)
            return {};
    }
    QByteArray cName = name.toByteArray();
    const std::optional<QStringConverter::Encoding> own =
        QStringConverter::encodingForName(cName.constData());
    if (own == QStringConverter::System)
        return {};
    // Qt's own Latin-1 writes '?' for what Latin-1 cannot hold; through ICU, by another of its
    // names, ISO-8859-1 writes the SUB control as every other charset does, whichever of its
    // names the header uses.
    if (own == QStringConverter::Latin1)
        return QByteArrayLiteral("ibm-819");
    return cName;
}

// Qt's converters count in their state the bytes (or units) they could not convert; hasError()
// says only whether there were any. Neither may be moved once used: Qt's ICU callbacks keep the
// address of that state.
class TCountingDecoder : public QStringDecoder
{
public:
    // name is not empty: ICU would open its default converter for it.
    TCountingDecoder(const QByteArray& name, Flags flags) : QStringDecoder(name.constData(), flags)
    {
    }
    qsizetype InvalidBytes() const { return state.invalidChars; }
};

// Converts input onto the end of out in pieces, each given the room its converter asks for, so
// that out needs no more than about the converted size: Qt's ICU converters ask for twice the
// input's size or more.
template <typename TOut, typename TIn, typename TConverter>
void ConvertAppending(TConverter& converter, TIn input, TOut& out, qsizetype& used)
{
    constexpr qsizetype Piece = 65536;
    while (!input.isEmpty()) {
        qsizetype take = std::min(input.size(), Piece);
        while (take > 1 && converter.requiredSpace(take) > out.size() - used)
            take /= 2;
        if (converter.requiredSpace(take) > out.size() - used) {
            out.resize(
                std::max(out.size() + out.size() / 2, used + converter.requiredSpace(Piece)));
            continue;
        }
        auto* begin = out.data();
        used = converter.appendToBuffer(begin + used, input.first(take)) - begin;
        input = input.sliced(take);
    }
}

// The whole of bytes when every one of them decodes; a null string otherwise.
QString DecodeWhole(QByteArrayView bytes, const QByteArray& name)
{
    // Stateless: a sequence cut off at the end counts as invalid.
    TCountingDecoder decoder(name, QStringConverter::Flag::Stateless |
                                       QStringConverter::Flag::ConvertInvalidToNull);
    // A byte gives one UTF-16 unit in a single-byte charset and less in a multi-byte one.
    QString text(bytes.size() + decoder.requiredSpace(65536), Qt::Uninitialized);
    AdviseHugePages(text.data(), std::size_t(text.size()) * 2);
    qsizetype used = 0;
    ConvertAppending(decoder, bytes, text, used);
    if (decoder.InvalidBytes() != 0)
        return {};
    text.truncate(used);
    return text;
}

// Decodes bytes from a point where the charset is in its first state (the start of the text or
// of a line), one character at a time, keeping the bytes the charset does not take. A converter
// reports an invalid sequence once a byte cannot continue it, and reads the bytes after the
// sequence afresh; so the shortest run of bytes that gives characters without an error is one
// character, and when an error comes first, its bytes are the first ones of the run. This
// reads a charset as ICU's own callbacks do, as long as it has no shift states; gettext counts
// none with shift states portable.
class TByteKeepingDecoder
{
public:
    explicit TByteKeepingDecoder(const QByteArray& name)
        : FStateful(name, QStringConverter::Flag::ConvertInvalidToNull),
          FStateless(name, QStringConverter::Flag::Stateless |
                               QStringConverter::Flag::ConvertInvalidToNull)
    {
    }

    void Append(QString& text, QByteArrayView bytes)
    {
        qsizetype from = 0;
        qsizetype length = 1;
        while (from < bytes.size()) {
            if (from + length > bytes.size()) { // a character cut off at the end
                Keep(text, bytes.sliced(from));
                return;
            }
            const QByteArrayView run = bytes.sliced(from, length);
            // None for a shift sequence. The stateless converter counts a character that is not
            // complete yet as invalid; the other tells the two apart.
            if (const QString units = Decode(FStateless, run); !units.isNull()) {
                text += units;
                from += length;
                length = 1;
            } else if (Decode(FStateful, run); FInvalid == 0) {
                ++length;
            } else {
                const qsizetype kept = FirstInvalid(run);
                Keep(text, run.first(kept));
                from += kept;
                length = 1;
            }
        }
    }

private:
    // How many bytes the invalid sequence at the start of run has, run having just given
    // FInvalid invalid bytes: those of that sequence, and of any other among the bytes that
    // followed it and were read afresh. The sequence is k bytes long when the rest alone, read
    // from the first state, gives the same units and the other invalid bytes.
    qsizetype FirstInvalid(QByteArrayView run)
    {
        const qsizetype invalid = std::min(FInvalid, run.size());
        FStateful.resetState();
        const QString whole = FStateful.decode(run); // the sequence's mark comes first
        for (qsizetype k = 1; k < invalid && !whole.isEmpty(); ++k) {
            FStateful.resetState();
            const qsizetype before = FStateful.InvalidBytes();
            const QString rest = FStateful.decode(run.sliced(k));
            if (FStateful.InvalidBytes() - before == invalid - k &&
                QStringView(rest) == QStringView(whole).sliced(1))
                return k;
        }
        return invalid;
    }

    // The units of bytes decoded from the first state; null when some byte is invalid, with
    // FInvalid their count.
    QString Decode(TCountingDecoder& decoder, QByteArrayView bytes)
    {
        decoder.resetState();
        const qsizetype before = decoder.InvalidBytes();
        QString units = decoder.decode(bytes);
        FInvalid = decoder.InvalidBytes() - before;
        if (FInvalid != 0)
            return {};
        return units.isNull() ? QStringLiteral("") : units;
    }

    static void Keep(QString& text, QByteArrayView bytes)
    {
        for (const char byte : bytes)
            text += QChar(char16_t(FirstEscape + uchar(byte)));
    }

    TCountingDecoder FStateful;
    TCountingDecoder FStateless;
    qsizetype FInvalid = 0;
};

// Decodes bytes of which some are invalid. In a charset that agrees with ASCII, a line break
// ends every character, so only the lines that hold invalid bytes are read one character at a
// time.
QString DecodeKeepingBytes(QByteArrayView bytes, const QByteArray& name, bool asciiCompatible)
{
    TByteKeepingDecoder slow(name);
    if (!asciiCompatible) {
        QString text;
        slow.Append(text, bytes);
        return text;
    }
    TCountingDecoder fast(name, QStringConverter::Flag::Stateless |
                                    QStringConverter::Flag::ConvertInvalidToNull);
    QString text;
    text.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        const qsizetype lf = bytes.indexOf('\n');
        const QByteArrayView line = lf < 0 ? bytes : bytes.first(lf + 1);
        bytes = bytes.sliced(line.size());
        const qsizetype before = fast.InvalidBytes();
        const qsizetype used = text.size();
        fast.resetState();
        text += fast.decode(line);
        if (fast.InvalidBytes() != before) {
            text.truncate(used);
            slow.Append(text, line);
        }
    }
    return text;
}

// The canonical name of the charset, null when the name is no charset's.
QByteArray CanonicalName(QByteArrayView name)
{
    const QByteArray cName = ConverterName(name);
    if (cName.isEmpty())
        return {};
    const QStringDecoder decoder(cName.constData());
    return decoder.isValid() ? QByteArray(decoder.name()) : QByteArray();
}

// The name as the converter takes it. Raises EQuillbridgeError when no converter knows it.
QByteArray KnownName(QByteArrayView name)
{
    QByteArray cName = ConverterName(name);
    if (cName.isEmpty() || !QStringDecoder(cName.constData()).isValid())
        throw EQuillbridgeError(QCoreApplication::translate(
                                    "CharsetCodec", "Cannot load the converter of the charset %1")
                                    .arg(QString::fromLatin1(name)));
    return cName;
}
} // namespace

bool TCharsetCodec::IsAsciiCompatible(QByteArrayView name)
{
    const QByteArray cName = ConverterName(name);
    if (cName.isEmpty())
        return false;
    TCountingDecoder decoder(cName, QStringConverter::Flag::Stateless |
                                        QStringConverter::Flag::ConvertInvalidToNull);
    if (!decoder.isValid())
        return false;
    QByteArray ascii("\t\n\r");
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    // Strictly: a byte the charset does not map fails the test.
    const QString text = decoder.decode(ascii);
    return decoder.InvalidBytes() == 0 && text == QLatin1StringView(ascii);
}

bool TCharsetCodec::IsUtf8(QByteArrayView name)
{
    return CanonicalName(name) == "UTF-8";
}

bool TCharsetCodec::IsAscii(QByteArrayView name)
{
    return CanonicalName(name) == "US-ASCII";
}

QString TCharsetCodec::Decode(QByteArrayView bytes, QByteArrayView name)
{
    const QByteArray cName = KnownName(name);
    if (bytes.isEmpty())
        return {};
    // The documents' UTF-8 reader keeps ill-formed bytes already, and Qt's own UTF-8 decoder,
    // which most names of UTF-8 reach, counts them in a way of its own.
    if (IsUtf8(cName))
        return DecodeText(bytes, TextEncoding::UTF8);
    QString text = DecodeWhole(bytes, cName);
    if (text.isNull())
        text = DecodeKeepingBytes(bytes, cName, IsAsciiCompatible(cName));
    return text;
}

QByteArray TCharsetCodec::Encode(QStringView text, QByteArrayView name)
{
    const QByteArray cName = KnownName(name);
    if (text.isEmpty())
        return {};
    if (IsUtf8(cName))
        return EncodeText(text, TextEncoding::UTF8, TEscapedBytes::Restore);
    QStringEncoder encoder(cName.constData());
    QByteArray bytes(text.size() + encoder.requiredSpace(65536), Qt::Uninitialized);
    qsizetype used = 0;
    // The kept bytes go back as they were; the converter gives anything else the charset cannot
    // hold its substitute. A kept byte is a low surrogate with no high one before it. A lone
    // high surrogate is given as a lone low one, which gets the same substitute at once: the
    // converter would hold it back for a low one to come, and is never told that the text ends.
    const char16_t loneLow = 0xDFFF;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        const bool kept = unit.unicode() >= FirstEscape && unit.unicode() <= LastEscape &&
                          (i == 0 || !text[i - 1].isHighSurrogate());
        const bool loneHigh =
            unit.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate());
        if (!kept && !loneHigh)
            continue;
        ConvertAppending(encoder, text.sliced(run, i - run), bytes, used);
        if (loneHigh) {
            ConvertAppending(encoder, QStringView(&loneLow, 1), bytes, used);
        } else {
            if (used == bytes.size())
                bytes.resize(bytes.size() + bytes.size() / 2 + 1);
            bytes[used++] = char(unit.unicode() - FirstEscape);
        }
        run = i + 1;
    }
    ConvertAppending(encoder, text.sliced(run), bytes, used);
    // Nor does the converter of a charset with shift states (ISO-2022-JP) go back to ASCII at
    // the end; a line break does, in a charset that agrees with ASCII, and is taken off again.
    if (IsAsciiCompatible(cName)) {
        ConvertAppending(encoder, QStringView(u"\n"), bytes, used);
        if (used > 0 && bytes[used - 1] == '\n')
            --used;
    }
    bytes.truncate(used);
    return bytes;
}
