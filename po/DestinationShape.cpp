// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/DestinationShape.h"

#include "po/PluralEntries.h"
#include "po/PoHeader.h"
#include "po/PoLines.h"

#include <algorithm>

using namespace PoLines;

namespace {

// Source lines First..Last (Last = First - 1 for none) written as Lines.
struct TEdit
{
    int First = 0;
    int Last = -1;
    std::vector<QByteArray> Lines;
};

// The flag line without its fuzzy flag: msginit clears it, the header being no translation to
// review. Nullopt when the line has no such flag.
std::optional<std::vector<QByteArray>> WithoutFuzzy(QByteArrayView line)
{
    QByteArrayList kept;
    bool fuzzy = false;
    for (const QByteArray& flag : line.sliced(2).toByteArray().split(',')) {
        const QByteArray name = flag.trimmed();
        if (name == "fuzzy")
            fuzzy = true;
        else if (!name.isEmpty())
            kept << name;
    }
    if (!fuzzy)
        return std::nullopt;
    if (kept.isEmpty())
        return std::vector<QByteArray>();
    return std::vector<QByteArray>{"#, " + kept.join(", ")};
}

bool HasPluralEntry(const TUtf8Lines& lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (PluralMsgstrForm(lines.Bytes(i)) >= 0)
            return true;
    return false;
}

} // namespace

TShapedSource ShapeForDestination(TUtf8Lines source, const TDestinationShape& shape)
{
    std::vector<TEdit> edits;
    const TPoHeader header = FindPoHeader(source);
    if (header.Exists()) {
        const TItemPlace flags = FlagPlace(source, header.First);
        if (flags.HasFlagLine)
            if (auto line = WithoutFuzzy(source.Bytes(flags.FlagLine)))
                edits.push_back({flags.FlagLine, flags.FlagLine, std::move(*line)});
        edits.push_back({header.First, header.Last, DestinationHeaderLines(header, shape.Header)});
    } else if (HasPluralEntry(source)) {
        // msgfmt -c refuses a catalogue with translated plural forms and no header that names
        // their rule. A catalogue without plural entries keeps having no header.
        std::vector<QByteArray> lines{"msgid \"\""};
        for (QByteArray& line : DestinationHeaderLines(header, shape.Header))
            lines.push_back(std::move(line));
        lines.emplace_back();
        edits.push_back({0, -1, std::move(lines)});
    }

    // A plural entry has as many msgstr[N] lines as the destination's rule has forms; one whose
    // number already agrees keeps its lines (and what they hold), as every other entry does.
    for (int i = 0; i < source.Count(); ++i) {
        if (PluralMsgstrForm(source.Bytes(i)) < 0)
            continue;
        const TPluralEntry entry = PluralEntryAt(source, i);
        if (entry.WellFormed && int(entry.FormLines.size()) != shape.Forms.Count) {
            TEdit edit{i, entry.Last, {}};
            for (int form = 0; form < shape.Forms.Count; ++form)
                edit.Lines.push_back("msgstr[" + QByteArray::number(form) + "] \"\"");
            edits.push_back(std::move(edit));
        }
        i = entry.Last;
    }
    std::sort(edits.begin(), edits.end(),
              [](const TEdit& a, const TEdit& b) { return a.First < b.First; });

    TShapedSource shaped;
    if (edits.empty()) {
        shaped.Lines = std::move(source);
        return shaped;
    }
    shaped.Lines.Reserve(source.TextSize() + source.TextSize() / 16 + 256, source.Count() + 64);
    int next = 0;
    for (const TEdit& edit : edits) {
        for (; next < edit.First; ++next)
            shaped.Lines.AddUtf8(source.Bytes(next));
        for (const QByteArray& line : edit.Lines)
            shaped.Lines.AddUtf8(line);
        next = edit.Last + 1;
        shaped.Map.PairFrom(next, shaped.Lines.Count());
    }
    for (; next < source.Count(); ++next)
        shaped.Lines.AddUtf8(source.Bytes(next));
    return shaped;
}
