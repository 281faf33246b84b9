// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/DestinationHeader.h"

#include "po/PoLines.h"

#include <array>

using namespace PoLines;

namespace {

// The fields msginit writes, in its order; a field added goes after those of them before it.
constexpr std::array<QByteArrayView, 11> FieldOrder = {
    "Project-Id-Version", "Report-Msgid-Bugs-To",
    "POT-Creation-Date",  "PO-Revision-Date",
    "Last-Translator",    "Language-Team",
    "Language",           "MIME-Version",
    "Content-Type",       "Content-Transfer-Encoding",
    "Plural-Forms"};

struct TField
{
    QByteArray Name;
    // Escapes as written.
    QByteArray Value;
    // The text ended with a "\n" escape: a field the header ends without one keeps it so.
    bool Ended = true;
};

std::vector<TField> Fields(const QByteArray& text)
{
    std::vector<TField> fields;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf("\\n", from);
        const bool ended = end >= 0;
        if (!ended)
            end = text.size();
        const QByteArrayView field = TrimControls(QByteArrayView(text).sliced(from, end - from));
        from = end + 2;
        if (field.isEmpty())
            continue;
        const qsizetype colon = field.indexOf(':');
        if (colon < 0)
            fields.push_back({QByteArray(), field.toByteArray(), ended});
        else
            fields.push_back({field.first(colon).toByteArray(),
                              TrimControls(field.sliced(colon + 1)).toByteArray(), ended});
    }
    return fields;
}

int OrderOf(QByteArrayView name)
{
    for (std::size_t k = 0; k < FieldOrder.size(); ++k)
        if (name.compare(FieldOrder[k], Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

TField* Find(std::vector<TField>& fields, QByteArrayView name)
{
    for (TField& field : fields)
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// Sets the field's value, adding the field after the last of msginit's fields that goes before
// it (at the front when none does).
void Set(std::vector<TField>& fields, QByteArrayView name, QByteArray value)
{
    if (TField* field = Find(fields, name)) {
        field->Value = std::move(value);
        return;
    }
    const int order = OrderOf(name);
    auto at = fields.begin();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const int other = OrderOf(it->Name);
        if (other >= 0 && other < order)
            at = it + 1;
    }
    fields.insert(at, TField{name.toByteArray(), std::move(value), true});
}

// A template's placeholder in the field (xgettext's) takes what msginit writes when it knows no
// translator; a catalogue's own translator and team stay.
void ReplacePlaceholder(std::vector<TField>& fields, QByteArrayView name,
                        QByteArrayView placeholder, QByteArrayView value)
{
    if (TField* field = Find(fields, name); field && field->Value == placeholder)
        field->Value = value.toByteArray();
}

} // namespace

QByteArray RevisionDate(const QDateTime& time)
{
    const int offset = time.offsetFromUtc() / 60;
    const int minutes = offset < 0 ? -offset : offset;
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toLatin1() + (offset < 0 ? '-' : '+') +
           QByteArray::number(minutes / 60).rightJustified(2, '0') +
           QByteArray::number(minutes % 60).rightJustified(2, '0');
}

std::vector<QByteArray> DestinationHeaderLines(const TPoHeader& header,
                                               const TDestinationHeader& destination)
{
    std::vector<TField> fields = Fields(header.Text);
    if (destination.RevisionTime.isValid())
        Set(fields, "PO-Revision-Date", RevisionDate(destination.RevisionTime));
    ReplacePlaceholder(fields, "Last-Translator", "FULL NAME <EMAIL@ADDRESS>",
                       "Automatically generated");
    ReplacePlaceholder(fields, "Language-Team", "LANGUAGE <LL@li.org>", "none");
    if (!destination.Language.isEmpty())
        Set(fields, "Language", destination.Language);
    // The destination is written as UTF-8, whatever the source's charset (a template's says
    // CHARSET).
    Set(fields, "Content-Type", "text/plain; charset=UTF-8");
    if (!destination.PluralForms.isEmpty())
        Set(fields, "Plural-Forms", destination.PluralForms);

    std::vector<QByteArray> lines;
    lines.reserve(fields.size() + 1);
    lines.emplace_back("msgstr \"\"");
    for (const TField& field : fields) {
        QByteArray line = "\"";
        if (!field.Name.isNull())
            line += field.Name + ": ";
        line += field.Value;
        if (field.Ended)
            line += "\\n";
        line += '"';
        lines.push_back(std::move(line));
    }
    return lines;
}
