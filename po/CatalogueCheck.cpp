// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/CatalogueCheck.h"

#include "base/Errors.h"
#include "po/CatalogueEntries.h"
#include "po/NamedText.h"
#include "po/PoLines.h"
#include "po/PoSyntax.h"
#include "po/TranslationChecks.h"

#include <algorithm>
#include <gettext-po.h>
#include <memory>
#include <optional>
#include <QCoreApplication>
#include <QHash>

namespace {

// A problem as libgettextpo reports it: the checks of a whole message name no line, only the
// message, which msgfmt places at its msgstr.
struct TReported
{
    TCatalogueProblem Problem;
    po_message_t Message = nullptr;
};
// The problems of the check under way; libgettextpo's handler is a plain function, and the
// library is used from one thread at a time.
thread_local QList<TReported>* Reported = nullptr;

void Add(int severity, po_message_t message, const char* filename, size_t line, const char* text)
{
    // Warnings (a charset that is no portable name, a header field missing) do not make
    // msgfmt -c fail.
    if (severity == PO_SEVERITY_WARNING || !Reported || !text)
        return;
    const bool placed = filename && line != size_t(-1) && line > 0;
    Reported->append(
        {{placed ? int(line) - 1 : -1, QString::fromUtf8(text).trimmed().replace(u'\n', u' ')},
         placed ? nullptr : message});
}

void OnError(int severity, po_message_t message, const char* filename, size_t line, size_t, int,
             const char* text)
{
    Add(severity, message, filename, line, text);
}

void OnError2(int severity, po_message_t message1, const char* filename1, size_t line1, size_t, int,
              const char* text1, po_message_t message2, const char* filename2, size_t line2, size_t,
              int, const char* text2)
{
    // A problem of two places, each named and worded as msgfmt does: a duplicate and the first
    // definition, the header's number of plural forms and an entry that has another.
    Add(severity, message1, filename1, line1,
        (QByteArray(text1 ? text1 : "").trimmed() + "...").constData());
    Add(severity, message2, filename2, line2,
        ("..." + QByteArray(text2 ? text2 : "").trimmed()).constData());
}

// The msgctxt (or a null one) and the msgid of an entry as the bytes they stand for.
QByteArray EntryKey(const char* context, const char* msgid)
{
    return context ? QByteArray(context) + '\4' + msgid : QByteArray(msgid);
}

// The msgstr line of each entry by its key: the line msgfmt names for a message.
QHash<QByteArray, int> MsgstrLines(const TUtf8Lines& text)
{
    QHash<QByteArray, int> lines;
    for (const TCatalogueEntry& entry : ScanCatalogueEntries(text)) {
        std::optional<QString> context;
        QString msgid;
        QString* current = nullptr;
        for (int i = entry.First; i < entry.Msgstr; ++i) {
            const QByteArrayView line = PoLines::TrimControls(text.Bytes(i));
            qsizetype quote = -1;
            if (line.startsWith("msgctxt \"")) {
                context.emplace();
                current = &*context;
                quote = 8;
            } else if (line.startsWith(PoLines::MsgidPrefix)) {
                current = &msgid;
                quote = PoLines::MsgidPrefix.size() - 1;
            } else if (line.startsWith('"')) {
                quote = 0;
            } else {
                current = nullptr;
            }
            if (current && quote >= 0)
                *current += QString::fromUtf8(PoLines::Unquote(line.sliced(quote)));
        }
        const QByteArray key =
            context ? PoUnescaped(*context) + '\4' + PoUnescaped(msgid) : PoUnescaped(msgid);
        // A duplicate's first definition is the one named.
        if (!lines.contains(key))
            lines.insert(key, entry.Msgstr);
    }
    return lines;
}

struct TPoFileFree
{
    void operator()(po_file_t file) const { po_file_free(file); }
};

} // namespace

QList<TCatalogueProblem> CheckCatalogue(const TUtf8Lines& text, const QString& fileName, int limit)
{
    Q_UNUSED(fileName);
    int headerEnd = 0;
    const QByteArray header = HeaderAsUtf8(text, headerEnd);
    const QByteArrayView rest =
        headerEnd < text.Count() ? text.Joined(headerEnd, text.Count() - 1) : QByteArrayView();
    const TNamedText file({header, rest}, QCoreApplication::translate(
                                              "CatalogueCheck", "Cannot check the catalogue"));

    QList<TReported> reported;
    Reported = &reported;
    const po_xerror_handler handler = {&OnError, &OnError2};
    const std::unique_ptr<struct po_file, TPoFileFree> read(
        po_file_read(file.Name().constData(), &handler));
    // msgfmt checks the messages only of a catalogue it could read without an error.
    if (read && reported.isEmpty())
        po_file_check_all(read.get(), &handler);
    Reported = nullptr;
    if (!read && reported.isEmpty())
        throw EQuillbridgeError(QCoreApplication::translate(
            "CatalogueCheck", "Cannot check the catalogue: libgettextpo cannot read it"));

    QList<TCatalogueProblem> problems;
    std::optional<QHash<QByteArray, int>> msgstrLines;
    for (TReported& report : reported) {
        if (report.Message && read) {
            if (!msgstrLines)
                msgstrLines = MsgstrLines(text);
            report.Problem.Line = msgstrLines->value(
                EntryKey(po_message_msgctxt(report.Message), po_message_msgid(report.Message)), -1);
        }
        problems.append(std::move(report.Problem));
    }

    std::stable_sort(
        problems.begin(), problems.end(),
        [](const TCatalogueProblem& a, const TCatalogueProblem& b) { return a.Line < b.Line; });
    if (problems.size() > limit)
        problems.resize(std::max(limit, 0));
    return problems;
}

QString CatalogueProblemsText(const QList<TCatalogueProblem>& problems)
{
    if (problems.isEmpty())
        return {};
    const TCatalogueProblem& first = problems.front();
    // An editor's gutter counts lines from 1.
    const int line = first.Line + 1;
    if (problems.size() == 1)
        return first.Line < 0
                   ? QCoreApplication::translate("CatalogueCheck", "msgfmt -c: %1")
                         .arg(first.Message)
                   : QCoreApplication::translate("CatalogueCheck", "msgfmt -c: line %1: %2")
                         .arg(line)
                         .arg(first.Message);
    if (first.Line < 0)
        return QCoreApplication::translate("CatalogueCheck", "msgfmt -c: %1 problems, first: %2")
            .arg(problems.size())
            .arg(first.Message);
    return QCoreApplication::translate("CatalogueCheck",
                                       "msgfmt -c: %1 problems, first at line %2: %3")
        .arg(problems.size())
        .arg(line)
        .arg(first.Message);
}
