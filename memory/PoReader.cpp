// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/PoReader.h"

#include "base/Errors.h"
#include "po/NamedText.h"
#include "text/CharsetCodec.h"

#include <cerrno>
#include <cstring>
#include <gettext-po.h>
#include <QFile>

namespace {

// The first error of the reading under way; libgettextpo's handler is a plain function.
struct TReadErrors
{
    QString Name;
    QString First;
    // Any count above zero makes ReadOpened refuse the file, even when the parser returned one.
    int Count = 0;
};
// Points at a local of ReadOpened while po_file_read runs and is null otherwise. Being
// thread_local, it shows the handlers only the reading of their own thread.
thread_local TReadErrors* Errors = nullptr;

// Warnings do not fail a reading. The first error is worded as "x.po:12: text" on a single line,
// and later ones are only counted; a line of size_t(-1) means no line is known, so the number is
// left out.
void Add(int severity, size_t line, const char* text)
{
    if (severity == PO_SEVERITY_WARNING || !Errors)
        return;
    if (Errors->Count++ > 0)
        return;
    QString where = Errors->Name;
    if (line != size_t(-1))
        where += u':' + QString::number(line);
    Errors->First =
        where + QStringLiteral(": ") + QString::fromUtf8(text).trimmed().replace(u'\n', u' ');
}

void OnError(int severity, po_message_t, const char*, size_t line, size_t, int, const char* text)
{
    Add(severity, line, text);
}

// Called for a problem that involves two messages, such as a duplicate; only the first one's line
// and text are kept.
void OnError2(int severity, po_message_t, const char*, size_t line1, size_t, int, const char* text1,
              po_message_t, const char*, size_t, size_t, int, const char*)
{
    Add(severity, line1, text1);
}

// Empty for a missing header, field or charset, which the caller takes as UTF-8. po_header_field
// returns allocated memory, so the value is copied before it is freed.
QByteArray HeaderCharset(const char* header)
{
    if (!header)
        return QByteArray();
    char* type = po_header_field(header, "Content-Type");
    if (!type)
        return QByteArray();
    const QByteArray field(type);
    free(type);
    const qsizetype at = field.indexOf("charset=");
    if (at < 0)
        return QByteArray();
    QByteArray name = field.sliced(at + 8);
    const qsizetype end = name.indexOf(';');
    return (end >= 0 ? name.first(end) : name).trimmed();
}

QString HeaderLanguage(const char* header)
{
    if (!header)
        return QString();
    char* language = po_header_field(header, "Language");
    if (!language)
        return QString();
    QString read = QString::fromUtf8(language).trimmed();
    free(language);
    return read;
}

// The file read by libgettextpo, closed and freed on every path.
struct TPoFile
{
    po_file_t File = nullptr;
    ~TPoFile()
    {
        if (File)
            po_file_free(File);
    }
};

// fileName is what the library opens, name is what problems show; they differ for text read
// through a temporary name. The records hold decoded copies, so they stay valid after the parsed
// file is freed.
TSourceRecords ReadOpened(const QByteArray& fileName, const QString& name)
{
    TReadErrors errors{name, {}, 0};
    Errors = &errors;
    const po_xerror_handler handler = {&OnError, &OnError2};
    TPoFile read;
    read.File = po_file_read(fileName.constData(), &handler);
    // Cleared before anything can throw, since errors is a local and the pointer would dangle.
    // Nothing that may change errno should come between the read and strerror below.
    Errors = nullptr;
    if (!read.File)
        throw EQuillbridgeError(
            QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    // The parser can report errors and still return a file; throwing here keeps a partly read one
    // from being used.
    if (errors.Count > 0)
        throw EQuillbridgeError(errors.First);

    TSourceRecords records;
    const char* const* domains = po_file_domains(read.File);
    for (; domains && *domains; ++domains) {
        const char* header = po_file_domain_header(read.File, *domains);
        // gettext reads a PO file in the charset its header names.
        const QByteArray charset = HeaderCharset(header);
        // "CHARSET" is the placeholder gettext's templates carry until a translator fills it in.
        // ASCII needs no codec of its own, being a subset of UTF-8.
        const bool utf8 = charset.isEmpty() || TCharsetCodec::IsUtf8(charset) ||
                          TCharsetCodec::IsAscii(charset) || charset == "CHARSET";
        const auto decode = [&](const char* text) {
            return utf8 ? QString::fromUtf8(text) : TCharsetCodec::Decode(text, charset);
        };
        // With several domains, the first language named wins, while the charset is taken afresh
        // for each domain.
        if (records.Language.isEmpty())
            records.Language = HeaderLanguage(header);
        po_message_iterator_t messages = po_message_iterator(read.File, *domains);
        while (po_message_t message = po_next_message(messages)) {
            const char* msgid = po_message_msgid(message);
            // An empty msgid is the header entry, which is no message to learn from.
            if (!msgid || !*msgid || po_message_is_obsolete(message) ||
                po_message_is_fuzzy(message))
                continue;
            TSourceRecord record;
            const char* plural = po_message_msgid_plural(message);
            bool translated = true;
            if (plural) {
                // The library returns null past the last form, which ends the loop. One empty form
                // marks the whole message untranslated: "soubor" followed by "" is skipped below,
                // although both were appended.
                for (int form = 0;; ++form) {
                    const char* text = po_message_msgstr_plural(message, form);
                    if (!text)
                        break;
                    translated = translated && *text;
                    record.Entry.Forms.append(decode(text));
                }
                record.Entry.MsgidPlural = decode(plural);
            } else {
                const char* text = po_message_msgstr(message);
                translated = text && *text;
                if (translated)
                    record.Entry.Forms.append(decode(text));
            }
            if (!translated || record.Entry.Forms.isEmpty())
                continue;
            if (const char* context = po_message_msgctxt(message))
                record.Entry.Context = decode(context);
            record.Entry.Msgid = decode(msgid);
            records.Records.push_back(std::move(record));
        }
        po_message_iterator_free(messages);
    }
    return records;
}

} // namespace

// The library needs the path in the file system's own encoding, while problems show it as given.
TSourceRecords ReadPoFile(const QString& path)
{
    return ReadOpened(QFile::encodeName(path), path);
}

TSourceRecords ReadPoText(const QByteArray& text, const QString& name)
{
    // libgettextpo reads files by name only.
    const TNamedText file({text}, name);
    // The named text has to live until this call returns, because the library opens it by that
    // name.
    return ReadOpened(file.Name(), name);
}
