// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PoHeader.h"

#include "base/Languages.h"
#include "po/PoLines.h"

using namespace PoLines;

// Cuts Text at each "\n" escape and returns the first field with that name. A field with nothing
// after its colon gives an empty value, while nullopt means that no such field was found.
std::optional<QByteArray> TPoHeader::Field(QByteArrayView name) const
{
    for (qsizetype from = 0; from < Text.size();) {
        // This looks for the two characters backslash and n, as Text keeps its escapes as written;
        // hence the step of 2 past them below.
        qsizetype end = Text.indexOf("\\n", from);
        if (end < 0)
            end = Text.size();
        const QByteArrayView field = TrimControls(QByteArrayView(Text).sliced(from, end - from));
        from = end + 2;
        // The colon must come right after the name, so "Language" does not match "Language-Team:
        // ...". The size test keeps the index in range.
        if (field.size() > name.size() && field[name.size()] == ':' &&
            field.first(name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return TrimControls(field.sliced(name.size() + 1)).toByteArray();
    }
    return std::nullopt;
}

TPoHeader FindPoHeader(const TUtf8Lines& lines)
{
    const int count = lines.Count();
    TPoHeader header;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView line = TrimControls(lines.Bytes(i));
        if (!line.startsWith(MsgidPrefix))
            continue;
        // Only the first msgid counts. When it has text on its own line, the catalogue has no
        // header, and later entries are not searched.
        if (line != QByteArrayView("msgid \"\""))
            return header;
        // A long msgid is often written as an empty string with its text on the lines below. Any
        // continuation with text therefore means an ordinary message, while further empty strings
        // are passed over.
        int j = i + 1;
        while (j < count && IsContinuation(lines.Bytes(j))) {
            if (CarriesText(lines.Bytes(j)))
                return header;
            ++j;
        }
        if (j == count || !StartsWithMsgstr(lines.Bytes(j)))
            return header;
        header.First = j;
        // StartsWithMsgstr has matched at index 0, so trimming takes nothing from the front and
        // index 7 is the opening quote, which Unquote expects first.
        header.Text = Unquote(TrimControls(lines.Bytes(j)).sliced(7)).toByteArray();
        header.Last = j;
        while (header.Last + 1 < count && IsContinuation(lines.Bytes(header.Last + 1))) {
            ++header.Last;
            // Pieces are joined with nothing between them, so a field wrapped over two lines reads
            // as one in Field.
            header.Text += Unquote(TrimControls(lines.Bytes(header.Last)));
        }
        return header;
    }
    return header;
}

QByteArray GettextLanguageCode(QByteArrayView pageCode)
{
    // The language table's own row, so that the header says what the file name says.
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal)
        if (pageCode.compare(Languages[ordinal].PageCode, Qt::CaseInsensitive) == 0)
            return LanguageGettextCode(ordinal);
    // A code the table does not hold ("pt-BR"): gettext's ll_CC.
    QByteArray code = pageCode.toByteArray();
    const qsizetype dash = code.indexOf('-');
    if (dash < 0)
        return code.toLower();
    // "PT-br" gives "pt_BR".
    return code.first(dash).toLower() + '_' + code.sliced(dash + 1).toUpper();
}

namespace {

// The line with its charset= value made UTF-8; false when it names no other one.
bool SayUtf8(QByteArray& line)
{
    constexpr QByteArrayView Charset = "charset=";
    const qsizetype content = line.indexOf("Content-Type:");
    if (content < 0)
        return false;
    const qsizetype at = line.indexOf(Charset, content);
    if (at < 0)
        return false;
    const qsizetype value = at + Charset.size();
    qsizetype end = value;
    // In "charset=ISO-8859-1\n" the value stops at the backslash of the escape, so the escape and
    // the closing quote survive the replacement.
    while (end < line.size() && line[end] != '\\' && line[end] != '"' && line[end] != ';' &&
           !IsBlank(line[end]))
        ++end;
    // A value such as "utf-8" already names the encoding and keeps its spelling; the line then
    // counts as unchanged.
    if (QByteArrayView(line).sliced(value, end - value).compare("UTF-8", Qt::CaseInsensitive) == 0)
        return false;
    line.replace(value, end - value, "UTF-8");
    return true;
}

// The line with the value of its Language field made language; false when it has no such
// field, or the field already says it. A field starts a string or follows a "\n" escape.
bool SayLanguage(QByteArray& line, QByteArrayView language)
{
    constexpr QByteArrayView Name = "Language:";
    for (qsizetype at = 0; (at = line.indexOf(Name, at)) >= 0; at += Name.size()) {
        const bool startsField = (at > 0 && line[at - 1] == '"') ||
                                 (at > 1 && line[at - 2] == '\\' && line[at - 1] == 'n');
        // Skips a match inside a longer name, such as "X-Language:".
        if (!startsField)
            continue;
        qsizetype value = at + Name.size();
        while (value < line.size() && line[value] == ' ')
            ++value;
        qsizetype end = value;
        while (end < line.size() && line[end] != '\\' && line[end] != '"')
            ++end;
        // The comparison is exact, so "pt_br" is rewritten when language is "pt_BR".
        if (QByteArrayView(line).sliced(value, end - value) == language)
            return false;
        // The spaces after the colon are replaced along with the value, so one space remains. An
        // empty field is filled: "Language:\n" becomes "Language: es\n".
        line.replace(at + Name.size(), end - at - Name.size(), " " + language.toByteArray());
        return true;
    }
    return false;
}

} // namespace

std::vector<THeaderLine> AdjustedHeaderLines(const TUtf8Lines& lines, const TPoHeader& header,
                                             QByteArrayView language)
{
    std::vector<THeaderLine> changed;
    // Without a header First and Last are both -1, and the loop below would ask for line -1.
    if (!header.Exists())
        return changed;
    bool charsetSaid = false;
    // An empty language counts as already said, so no Language field is touched.
    bool languageSaid = language.isEmpty();
    for (int k = header.First; k <= header.Last && !(charsetSaid && languageSaid); ++k) {
        QByteArray line = lines.Bytes(k).toByteArray();
        bool lineChanged = false;
        if (!charsetSaid && SayUtf8(line))
            charsetSaid = lineChanged = true;
        // Works on the copy that SayUtf8 may just have changed, so a line that holds both fields
        // yields one entry with both changes.
        if (!languageSaid && SayLanguage(line, language))
            languageSaid = lineChanged = true;
        if (lineChanged)
            changed.push_back({k, std::move(line)});
    }
    return changed;
}
