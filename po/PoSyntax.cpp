// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PoSyntax.h"

#include "po/NamedText.h"

#include <cstdio>
#include <gettext-po.h>
#include <QCoreApplication>

namespace {

// The errors of the reading under way; libgettextpo's handler is a plain function.
struct TReport
{
    // Takes the place of the name libgettextpo passes, which is that of the file handed to
    // po_file_read, so a message names the catalogue as the caller does.
    QString FileName;
    int Limit = 0;
    QStringList Errors;
};
// Null except while po_file_read runs in GettextSyntaxErrors; Add drops what arrives when it is
// null. Each thread has its own, so two readings at once do not mix their errors.
thread_local TReport* Report = nullptr;

void Add(int severity, const char* filename, size_t line, size_t column, const char* text)
{
    // An error past Limit is dropped, so the list keeps the first ones; a Limit of 0 keeps none.
    if (severity == PO_SEVERITY_WARNING || !Report || Report->Errors.size() >= Report->Limit)
        return;
    // A message of several lines becomes one, so that each list item stays a single line.
    const QString message = QString::fromUtf8(text).trimmed().replace(u'\n', u' ');
    QString where;
    if (filename) {
        where = Report->FileName;
        if (line != size_t(-1)) {
            where += u':' + QString::number(line);
            if (column != size_t(-1))
                where += u':' + QString::number(column);
        }
        where += QStringLiteral(": ");
    }
    Report->Errors.append(where + message);
}

void OnError(int severity, po_message_t, const char* filename, size_t line, size_t column, int,
             const char* text)
{
    Add(severity, filename, line, column, text);
}

void OnError2(int severity, po_message_t, const char* filename1, size_t line1, size_t column1, int,
              const char* text1, po_message_t, const char* filename2, size_t line2, size_t column2,
              int, const char*)
{
    // A duplicate: libgettextpo places the message read second, not the first definition.
    if (filename1)
        Add(severity, filename1, line1, column1, text1);
    else
        Add(severity, filename2, line2, column2, text1);
}

} // namespace

QByteArray HeaderAsUtf8(const TUtf8Lines& text, int& headerEnd)
{
    headerEnd = 0;
    int at = 0;
    // What stands before the first entry is passed over but stays in the header part. A msgctxt
    // stops the scan too, so an entry with a context fails the test below and is no header.
    while (at < text.Count()) {
        const QByteArrayView line = text.Bytes(at).trimmed();
        if (line.startsWith("msgid") || line.startsWith("msgctxt"))
            break;
        ++at;
    }
    if (at == text.Count() || text.Bytes(at).trimmed() != "msgid \"\"")
        return QByteArray();
    int end = at + 1;
    // The first line that is neither a msgstr nor a quoted string, such as a blank one or a
    // comment, ends the header.
    while (end < text.Count()) {
        const QByteArrayView line = text.Bytes(end).trimmed();
        if (!line.startsWith("msgstr") && !line.startsWith('"'))
            break;
        ++end;
    }
    headerEnd = end;
    const QByteArrayView header = text.Joined(0, end - 1);
    QByteArray named;
    named.reserve(header.size() + 8);
    constexpr QByteArrayView Charset("charset=");
    qsizetype from = 0;
    for (qsizetype found; (found = header.indexOf(Charset, from)) >= 0;) {
        named += header.sliced(from, found - from);
        named += "charset=UTF-8";
        from = found + Charset.size();
        // The old value ends at a backslash, quote, blank or semicolon: "charset=ISO-8859-1\n"
        // becomes "charset=UTF-8\n", its escape kept.
        while (from < header.size() && !QByteArrayView("\\\" ;").contains(header[from]))
            ++from;
    }
    named += header.sliced(from);
    // Without this break the rest's first line would run on from the header's last, and the line
    // numbers reported after it would be one too low.
    if (end < text.Count())
        named += '\n';
    return named;
}

QStringList GettextSyntaxErrors(const TUtf8Lines& text, const QString& fileName, int limit)
{
    int headerEnd = 0;
    const QByteArray header = HeaderAsUtf8(text, headerEnd);
    // With no header found, headerEnd is 0 and the rest is the whole text.
    const QByteArrayView rest =
        headerEnd < text.Count() ? text.Joined(headerEnd, text.Count() - 1) : QByteArrayView();
    const TNamedText file({header, rest}, QCoreApplication::translate(
                                              "PoSyntax", "Cannot check the catalogue's syntax"));
    TReport report{fileName, limit, {}};
    Report = &report;
    const po_xerror_handler handler = {&OnError, &OnError2};
    const po_file_t read = po_file_read(file.Name().constData(), &handler);
    // Cleared before the throw below, as it points at a local of this call.
    Report = nullptr;
    if (!read)
        throw EQuillbridgeError(QCoreApplication::translate(
            "PoSyntax", "Cannot check the catalogue's syntax: libgettextpo cannot read it"));
    po_file_free(read);
    return report.Errors;
}

QStringList PoSyntaxErrors(const TUtf8Lines& text, const QString& fileName, int limit)
{
    // False means only that nothing was proved; the full reading then decides.
    if (PoSyntaxProvedSound(text))
        return {};
    return GettextSyntaxErrors(text, fileName, limit);
}

// The base is built before FErrors, so join reads the list before it is moved from.
ECatalogueSyntaxError::ECatalogueSyntaxError(QStringList errors)
    : EQuillbridgeError(errors.join(u'\n') + QStringLiteral("\n\n") +
                        QCoreApplication::translate(
                            "PoSyntax",
                            "msgfmt refuses a catalogue with these syntax errors: mend them in "
                            "the source editor, then translate.")),
      FErrors(std::move(errors))
{
}
