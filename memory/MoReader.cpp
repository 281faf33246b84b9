// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/MoReader.h"

#include "base/Errors.h"
#include "text/CharsetCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

namespace {

// Turns the bytes of a compiled MO catalogue into source records. ReadMo wraps the bytes in
// TMoWords, which settles the byte order and checks offsets against the file's size, then walks
// two parallel string tables, one entry per message. The header entry, the one with an empty
// original, sets the charset used to decode the entries after it. Broken structure raises
// EQuillbridgeError, so a caller gets the whole catalogue or no records at all.
constexpr quint32 Magic = 0x950412de;
constexpr char ContextSeparator = '\x04';

[[noreturn]] void NotMo(const QString& name, const QString& why)
{
    throw EQuillbridgeError(
        QCoreApplication::translate("MoReader", "%1: not an MO file (%2)").arg(name, why));
}

// The words of the file, in the byte order its magic number shows.
class TMoWords
{
public:
    // Neither argument is copied, so bytes and name must outlive the reader. The magic is tried in
    // both orders: a file that starts DE 12 04 95 gives 0x950412de as little-endian.
    TMoWords(QByteArrayView bytes, const QString& name) : FBytes(bytes), FName(name)
    {
        if (bytes.size() < 28)
            NotMo(name, QCoreApplication::translate("MoReader", "too short"));
        const quint32 little = qFromLittleEndian<quint32>(bytes.data());
        if (little == Magic)
            FLittle = true;
        else if (qFromBigEndian<quint32>(bytes.data()) == Magic)
            FLittle = false;
        else
            NotMo(name, QCoreApplication::translate("MoReader", "no MO magic number"));
    }
    quint32 Word(qsizetype at) const
    {
        // The position comes from the file itself, so it is checked before each read; in a
        // 100-byte file the last word that fits starts at 96.
        if (at < 0 || at + 4 > FBytes.size())
            NotMo(FName, QCoreApplication::translate("MoReader", "a table ends past the file"));
        const char* where = FBytes.data() + at;
        return FLittle ? qFromLittleEndian<quint32>(where) : qFromBigEndian<quint32>(where);
    }
    // The string of table entry index: its length and offset, the NUL after it in the file.
    QByteArrayView String(quint32 table, quint32 index) const
    {
        // An entry is eight bytes, length then offset. Both values are widened before the
        // arithmetic, so a large index does not wrap at 32 bits where qsizetype has 64.
        const qsizetype entry = qsizetype(table) + qsizetype(index) * 8;
        const qsizetype length = Word(entry);
        const qsizetype offset = Word(entry + 4);
        // The >= leaves room for the closing NUL: in a 100-byte file, offset 90 with length 9
        // passes, its NUL at 99, while length 10 is refused.
        if (offset + length >= FBytes.size())
            NotMo(FName, QCoreApplication::translate("MoReader", "a string ends past the file"));
        return FBytes.sliced(offset, length);
    }

private:
    QByteArrayView FBytes;
    const QString& FName;
    bool FLittle = true;
};

// A field of the header entry ("Content-Type: text/plain; charset=UTF-8"): the text after key.
QByteArrayView HeaderField(QByteArrayView header, QByteArrayView key)
{
    qsizetype at = 0;
    while (at < header.size()) {
        qsizetype end = header.indexOf('\n', at);
        if (end < 0)
            end = header.size();
        const QByteArrayView line = header.sliced(at, end - at);
        // The colon has to be part of key: "Language:" does not match a "Language-Team:" line. The
        // match is case-sensitive, and the result is a view into header.
        if (line.startsWith(key))
            return line.sliced(key.size()).trimmed();
        at = end + 1;
    }
    return {};
}

// Empty when no charset is named, which ReadMo takes as UTF-8.
QByteArray Charset(QByteArrayView header)
{
    const QByteArrayView type = HeaderField(header, "Content-Type:");
    const qsizetype at = type.indexOf("charset=");
    if (at < 0)
        return QByteArray();
    QByteArrayView name = type.sliced(at + 8);
    qsizetype end = 0;
    while (end < name.size() && name[end] != ';' && name[end] != ' ')
        ++end;
    return name.first(end).toByteArray();
}

} // namespace

TSourceRecords ReadMo(QByteArrayView bytes, const QString& name)
{
    const TMoWords words(bytes, name);
    // The major revision is in the high 16 bits: 0x00010001 is major 1 and is read, 0x00020000 is
    // refused.
    const quint32 revision = words.Word(4);
    // Major revisions 0 and 1 hold the same tables; 1 adds system-dependent strings after them.
    if ((revision >> 16) > 1)
        NotMo(name, QCoreApplication::translate("MoReader", "revision %1").arg(revision >> 16));
    const quint32 count = words.Word(8);
    const quint32 originals = words.Word(12);
    const quint32 translations = words.Word(16);
    // Each message needs an eight-byte table entry, so a larger count cannot be true; refusing it
    // here also bounds the reserve below.
    if (qsizetype(count) * 8 > bytes.size())
        NotMo(name, QCoreApplication::translate("MoReader", "more messages than the file holds"));

    TSourceRecords read;
    QByteArray charset;
    bool utf8 = true;
    // Captures by reference, so the charset found at the header entry takes effect for later
    // strings. MO originals are sorted, which puts the empty one first.
    const auto decode = [&](QByteArrayView text) {
        return utf8 ? QString::fromUtf8(text) : TCharsetCodec::Decode(text, charset);
    };
    read.Records.reserve(count);
    for (quint32 index = 0; index < count; ++index) {
        QByteArrayView original = words.String(originals, index);
        const QByteArrayView translation = words.String(translations, index);
        if (original.isEmpty()) {
            // The header entry: its charset decodes the strings, gettext's rule for MO files.
            charset = Charset(translation);
            utf8 = charset.isEmpty() || TCharsetCodec::IsUtf8(charset) ||
                   TCharsetCodec::IsAscii(charset);
            // The splits at \x04 and NUL below search undecoded bytes, so the charset has to keep
            // ASCII bytes as they are.
            if (!utf8 && !TCharsetCodec::IsAsciiCompatible(charset))
                throw EQuillbridgeError(
                    QCoreApplication::translate("MoReader", "%1: unknown charset %2")
                        .arg(name, QString::fromLatin1(charset)));
            read.Language = QString::fromLatin1(HeaderField(translation, "Language:"));
            continue;
        }
        if (translation.isEmpty())
            continue;
        TSourceRecord record;
        // The context is cut off first because it precedes both msgids: "menu\x04file\0files"
        // gives "menu", "file" and "files".
        const qsizetype separator = original.indexOf(ContextSeparator);
        if (separator >= 0) {
            record.Entry.Context = decode(original.first(separator));
            original = original.sliced(separator + 1);
        }
        const qsizetype plural = original.indexOf('\0');
        if (plural >= 0) {
            record.Entry.Msgid = decode(original.first(plural));
            record.Entry.MsgidPlural = decode(original.sliced(plural + 1));
        } else {
            record.Entry.Msgid = decode(original);
        }
        // With <=, a trailing NUL still yields a last, empty form, so list positions keep matching
        // form numbers: "a\0" gives "a" and "".
        for (qsizetype at = 0; at <= translation.size();) {
            qsizetype end = translation.indexOf('\0', at);
            if (end < 0)
                end = translation.size();
            record.Entry.Forms.append(decode(translation.sliced(at, end - at)));
            at = end + 1;
        }
        // An original with a context but no msgid passes the header test above and is dropped
        // here.
        if (record.Entry.Msgid.isEmpty())
            continue;
        read.Records.push_back(std::move(record));
    }
    return read;
}

// The records hold decoded strings rather than views, so they outlive the local buffer.
TSourceRecords ReadMoFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuillbridgeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    return ReadMo(bytes, path);
}
