// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a large, realistic gettext catalogue of about LINES lines:
//
//   qb-gen-catalogue LINES OUT.po
//
// The catalogue looks like what xgettext and a translator leave behind: a header with a
// UTF-8 translator name and Plural-Forms, entries with extracted and reference comments,
// "c-format" and "fuzzy" flags, messages wrapped at 79 columns ("msgid """ followed by quoted
// continuation lines), plural entries, obsolete "#~" entries at the end, and about half of the
// messages translated (German-looking text with umlauts, so the file is detected as UTF-8).
// Every msgid is unique, so GNU msgcat reads it without complaint. The output depends only on
// LINES: the same size gives the same bytes on every machine.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// A fixed linear congruential generator: std::uniform_int_distribution differs between
// standard libraries, and the catalogue must not.
class TRandom
{
public:
    // Gives a value from 0 to bound - 1; bound must not be 0, as it is the divisor. The result is
    // taken from the upper bits because the low bits of a generator modulo 2^64 repeat after short
    // periods. Each call moves the state on, so adding, dropping or reordering a draw anywhere
    // changes everything generated after it.
    unsigned Next(unsigned bound)
    {
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((FState >> 33) % bound);
    }
    // Uses up one draw whatever the outcome: Chance(35) is true for the draws 0 to 34.
    bool Chance(unsigned percent) { return Next(100) < percent; }

private:
    // The constant start state makes every run draw the same sequence.
    std::uint64_t FState = 0x5157494c4c425247ULL;
};

// Source words and their stand-in translations, index for index.
const std::vector<std::string> SourceWords = {
    "file",        "directory", "cannot",     "open",      "read",       "write",
    "error",       "invalid",   "option",     "argument",  "missing",    "value",
    "the",         "a",         "is",         "not",       "for",        "with",
    "from",        "to",        "of",         "and",       "or",         "in",
    "on",          "at",        "by",         "this",      "that",       "new",
    "old",         "default",   "user",       "password",  "network",    "server",
    "connection",  "timeout",   "failed",     "unable",    "create",     "delete",
    "remove",      "copy",      "move",       "rename",    "list",       "show",
    "hide",        "print",     "display",    "select",    "search",     "replace",
    "find",        "match",     "pattern",    "line",      "column",     "character",
    "string",      "number",    "size",       "length",    "limit",      "maximum",
    "minimum",     "memory",    "disk",       "space",     "package",    "version",
    "update",      "upgrade",   "install",    "configure", "build",      "source",
    "target",      "output",    "input",      "format",    "encoding",   "language",
    "translation", "message",   "warning",    "notice",    "debug",      "verbose",
    "quiet",       "help",      "usage",      "command",   "process",    "signal",
    "terminated",  "stopped",   "running",    "waiting",   "ready",      "done",
    "cancel",      "continue",  "retry",      "ignore",    "abort",      "permission",
    "denied",      "access",    "owner",      "group",     "mode",       "link",
    "symbolic",    "archive",   "compressed", "header",    "record",     "entry",
    "table",       "index",     "key",        "field",     "type",       "name",
    "path",        "address",   "host",       "port",      "protocol",   "request",
    "response",    "status",    "code",       "unknown",   "unexpected", "end",
    "start",       "beginning", "window",     "screen",    "terminal",   "device",
    "driver",      "module",    "library",    "function",  "variable",   "parameter",
    "expression",  "syntax",    "token",      "operator",
};
// Needs an entry for each one in SourceWords, in the same order: Render looks up the same index in
// either table without a bounds check, so a word added to one must be added to the other at the
// same place.
const std::vector<std::string> TargetWords = {
    "Datei",
    "Verzeichnis",
    "kann",
    "öffnen",
    "lesen",
    "schreiben",
    "Fehler",
    "ungültig",
    "Option",
    "Argument",
    "fehlt",
    "Wert",
    "der",
    "ein",
    "ist",
    "nicht",
    "für",
    "mit",
    "aus",
    "zu",
    "von",
    "und",
    "oder",
    "in",
    "auf",
    "bei",
    "durch",
    "dies",
    "das",
    "neu",
    "alt",
    "Vorgabe",
    "Benutzer",
    "Passwort",
    "Netzwerk",
    "Server",
    "Verbindung",
    "Zeitüberschreitung",
    "fehlgeschlagen",
    "außerstande",
    "erzeugen",
    "löschen",
    "entfernen",
    "kopieren",
    "verschieben",
    "umbenennen",
    "Liste",
    "zeigen",
    "verbergen",
    "drucken",
    "anzeigen",
    "wählen",
    "suchen",
    "ersetzen",
    "finden",
    "passen",
    "Muster",
    "Zeile",
    "Spalte",
    "Zeichen",
    "Zeichenkette",
    "Zahl",
    "Größe",
    "Länge",
    "Grenze",
    "Höchstwert",
    "Mindestwert",
    "Speicher",
    "Platte",
    "Platz",
    "Paket",
    "Version",
    "Aktualisierung",
    "Hochstufung",
    "installieren",
    "einrichten",
    "bauen",
    "Quelle",
    "Ziel",
    "Ausgabe",
    "Eingabe",
    "Format",
    "Kodierung",
    "Sprache",
    "Übersetzung",
    "Meldung",
    "Warnung",
    "Hinweis",
    "Fehlersuche",
    "ausführlich",
    "still",
    "Hilfe",
    "Aufruf",
    "Befehl",
    "Prozess",
    "Signal",
    "beendet",
    "angehalten",
    "läuft",
    "wartet",
    "bereit",
    "fertig",
    "abbrechen",
    "fortfahren",
    "wiederholen",
    "übergehen",
    "Abbruch",
    "Berechtigung",
    "verweigert",
    "Zugriff",
    "Eigentümer",
    "Gruppe",
    "Modus",
    "Verknüpfung",
    "symbolisch",
    "Archiv",
    "gepackt",
    "Kopf",
    "Eintrag",
    "Element",
    "Tabelle",
    "Index",
    "Schlüssel",
    "Feld",
    "Typ",
    "Name",
    "Pfad",
    "Adresse",
    "Rechner",
    "Anschluss",
    "Protokoll",
    "Anfrage",
    "Antwort",
    "Zustand",
    "Kode",
    "unbekannt",
    "unerwartet",
    "Ende",
    "Anfang",
    "Beginn",
    "Fenster",
    "Bildschirm",
    "Terminal",
    "Gerät",
    "Treiber",
    "Modul",
    "Bibliothek",
    "Funktion",
    "Variable",
    "Parameter",
    "Ausdruck",
    "Syntax",
    "Symbol",
    "Operator",
};
// Each has to begin with '%', the one mark by which Render tells a directive from a word index.
const std::vector<std::string> Directives = {"%s", "%d", "%u", "%lu", "%c", "%zu", "%.2f"};
const std::vector<std::string> SourceFiles = {
    "src/main.c",       "src/options.c",     "src/io/reader.c",    "src/io/writer.c",
    "lib/error.c",      "lib/xmalloc.c",     "src/net/client.c",   "src/net/server.c",
    "src/ui/dialog.cc", "src/archive/tar.c", "src/config/parse.y", "cmdline/apt-get.cc"};

// A message independent of language. Source holds directives as they are and words as decimal
// indexes into the word tables, so "2" renders as "cannot" from one table and as "kann" from the
// other.
struct TMessage
{
    std::vector<std::string> Source; // words and directives, in order
    bool Format = false;
    bool Newline = false;
};

std::string Join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

// Draws shape, length, format flag, tokens and final line break in that order. Some draws happen
// only under a condition, so the number used differs from message to message.
TMessage NewMessage(TRandom& random)
{
    TMessage message;
    // Mostly short user-interface strings, some sentences, a few long help paragraphs that
    // need several wrapped lines.
    const unsigned shape = random.Next(100);
    // Shapes 0 to 54 give 2 to 6 tokens, 55 to 89 give 7 to 16, and 90 to 99 give 20 to 59.
    const unsigned count = shape < 55   ? 2 + random.Next(5)
                           : shape < 90 ? 7 + random.Next(10)
                                        : 20 + random.Next(40);
    message.Format = random.Chance(35);
    for (unsigned i = 0; i < count; ++i) {
        if (message.Format && random.Chance(12))
            message.Source.push_back(Directives[random.Next(Directives.size())]);
        else
            message.Source.push_back(std::to_string(random.Next(SourceWords.size())));
    }
    // Messages of up to 6 tokens never end in a line break, and the short circuit spares them the
    // draw.
    message.Newline = count > 6 && random.Chance(30);
    return message;
}

// Words are held as indexes so one message gives its source and its translation.
std::string Render(const TMessage& message, const std::vector<std::string>& words, bool translated)
{
    std::vector<std::string> out;
    for (const std::string& token : message.Source) {
        // A directive is copied as it stands; the rest are indexes, which stoul turns back into
        // numbers.
        if (token[0] == '%')
            out.push_back(token);
        else
            out.push_back(words[std::stoul(token)]);
    }
    // Word order differs a little between languages; directives keep theirs, as c-format needs.
    if (translated && out.size() > 3 && out[1][0] != '%' && out[2][0] != '%')
        std::swap(out[1], out[2]);
    // From here on the text is in PO notation: a quote or line break is added as its escape
    // sequence, so the writer can put it between quotes without escaping it again.
    std::string text = Join(out);
    // Only ASCII letters are raised. A first word such as "öffnen" keeps its small letter, as its
    // first byte in UTF-8 lies outside a to z, and a leading directive is left alone too.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    // Tests the token count, not the length of the text, so source and translation get the same
    // treatment: a full stop from 6 tokens on, and from 13 on also a quoted word, put after the
    // first space in the second half.
    if (message.Source.size() > 5) {
        text += '.';
        if (message.Source.size() > 12)
            text.insert(text.find(' ', text.size() / 2) + 1, "\\\"quoted\\\" ");
    }
    // Both languages of a message get the break, as gettext expects msgid and msgstr to agree on a
    // final one.
    if (message.Newline)
        text += "\\n";
    return text;
}

// Sends every line through Line, so that its count matches the file. The loops in main steer by
// that count.
class TWriter
{
public:
    explicit TWriter(std::ostream& out) : FOut(out) {}

    // Takes one line without its break; a break inside the text would be written but counted as
    // part of one line.
    void Line(const std::string& line)
    {
        FOut << line << '\n';
        ++FLines;
    }

    // keyword "text" on one line when it fits in 79 columns, else keyword "" and the text
    // broken after spaces (and after \n) into quoted lines of at most 79 columns, as xgettext
    // wraps.
    void String(const std::string& prefix, const std::string& keyword, const std::string& text)
    {
        const std::string single = prefix + keyword + " \"" + text + "\"";
        const std::size_t newline = text.find("\\n");
        // An escaped line break at the very end may stay on the single line, while one further
        // inside forces the wrapped form. Sizes are in bytes, so an umlaut counts as two columns.
        if (single.size() <= 79 && (newline == std::string::npos || newline + 2 == text.size())) {
            Line(single);
            return;
        }
        Line(prefix + keyword + " \"\"");
        // Leaves room for the prefix and the two quotes: 77 bytes of text without a prefix, 74
        // after "#~ ".
        const std::size_t width = 79 - prefix.size() - 2;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = start;
            std::size_t lastBreak = std::string::npos;
            // Looks ahead by at most one line's width and remembers the position just after the
            // latest space. An escaped line break with text after it ends the line at once.
            while (end < text.size() && end - start < width) {
                if (text[end] == ' ')
                    lastBreak = end + 1;
                if (text.compare(end, 2, "\\n") == 0 && end + 2 < text.size()) {
                    lastBreak = end + 2;
                    break;
                }
                ++end;
            }
            // When the rest fits, it all goes out; otherwise the line ends at the remembered
            // break. With a width of 77 and the last space at byte 70, the line carries bytes 0 to
            // 70 and the next starts at 71.
            std::size_t cut = end >= text.size() ? text.size() : lastBreak;
            // No break was found in the window, so the text is cut at full width. This also
            // guarantees that start moves on and the loop ends.
            if (cut == std::string::npos || cut <= start)
                cut = end;
            Line(prefix + "\"" + text.substr(start, cut - start) + "\"");
            start = cut;
        }
    }

    unsigned long Lines() const { return FLines; }

private:
    // Held by reference: the stream has to outlive the writer.
    std::ostream& FOut;
    unsigned long FLines = 0;
};

// Writes 18 lines whatever size was asked for, so a smaller LINES still gives 18. The entry with
// the empty msgid is the PO header; its charset has to match the UTF-8 of the text, and its two
// plural forms match the msgstr[0] and msgstr[1] that WriteEntry writes.
void WriteHeader(TWriter& writer)
{
    writer.Line("# German translation of the generated benchmark catalogue.");
    writer.Line("# Copyright (C) 2026 Free Software Foundation, Inc.");
    writer.Line("# This file is distributed under the same license as the benchmark package.");
    writer.Line("# Jürgen Müller <jmueller@example.org>, 2024, 2025.");
    writer.Line("#");
    writer.Line("msgid \"\"");
    writer.Line("msgstr \"\"");
    writer.Line("\"Project-Id-Version: benchmark 4.2\\n\"");
    writer.Line("\"Report-Msgid-Bugs-To: bugs@example.org\\n\"");
    writer.Line("\"POT-Creation-Date: 2025-11-02 14:07+0100\\n\"");
    writer.Line("\"PO-Revision-Date: 2026-01-11 09:12+0100\\n\"");
    writer.Line("\"Last-Translator: Jürgen Müller <jmueller@example.org>\\n\"");
    writer.Line("\"Language-Team: German <translation-team-de@lists.example.org>\\n\"");
    writer.Line("\"Language: de\\n\"");
    writer.Line("\"MIME-Version: 1.0\\n\"");
    writer.Line("\"Content-Type: text/plain; charset=UTF-8\\n\"");
    writer.Line("\"Content-Transfer-Encoding: 8bit\\n\"");
    writer.Line("\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"");
}

// A msgid that no earlier entry used, so the catalogue has no duplicate definitions.
TMessage UniqueMessage(TRandom& random, std::unordered_set<std::string>& used)
{
    // Compares the rendered English text, not the tokens, since that is what ends up as the msgid.
    // insert reports false for a text already present, and the message is then drawn anew.
    for (;;) {
        TMessage message = NewMessage(random);
        if (used.insert(Render(message, SourceWords, false)).second)
            return message;
    }
}

// Writes the blank separator, then comments, references, flags and strings in the order PO files
// use. The used set is shared with WriteObsolete, so msgids stay unique across both kinds of
// entry.
void WriteEntry(TWriter& writer, TRandom& random, std::unordered_set<std::string>& used)
{
    writer.Line("");
    const TMessage message = UniqueMessage(random, used);
    const std::string source = Render(message, SourceWords, false);
    const bool translated = random.Chance(50);
    // Rendered even for an entry left untranslated; Render draws no random numbers, so this does
    // not disturb the sequence.
    const std::string translation = Render(message, TargetWords, true);

    if (random.Chance(15))
        writer.Line("#. TRANSLATORS: keep the " + SourceWords[random.Next(SourceWords.size())] +
                    " short, it is shown in the status bar.");
    std::string references = "#:";
    // One reference in most entries; a fifth of them draw again and get 1 to 4.
    const unsigned referenceCount = 1 + (random.Chance(20) ? random.Next(4) : 0);
    for (unsigned i = 0; i < referenceCount; ++i)
        references += " " + SourceFiles[random.Next(SourceFiles.size())] + ":" +
                      std::to_string(10 + random.Next(4000));
    writer.Line(references);
    // Only a translated entry can be fuzzy, as the flag marks a translation that needs checking.
    const bool fuzzy = translated && random.Chance(8);
    if (message.Format || fuzzy)
        writer.Line(std::string("#, ") + (fuzzy ? "fuzzy" : "") +
                    (fuzzy && message.Format ? ", " : "") + (message.Format ? "c-format" : ""));

    if (random.Chance(6)) {
        TMessage plural = message;
        // The plural is the singular's tokens plus one more word, so the two texts differ. The
        // extra token can also carry it over a limit in Render: a singular of 5 tokens has no full
        // stop, its plural of 6 has one.
        plural.Source.push_back(std::to_string(1 + random.Next(SourceWords.size() - 1)));
        writer.String("", "msgid", source);
        writer.String("", "msgid_plural", Render(plural, SourceWords, false));
        // An empty text comes out as msgstr[0] "", which is how PO marks a form as untranslated.
        writer.String("", "msgstr[0]", translated ? translation : "");
        writer.String("", "msgstr[1]", translated ? Render(plural, TargetWords, true) : "");
        return;
    }
    writer.String("", "msgid", source);
    writer.String("", "msgstr", translated ? translation : "");
}

// The prefix goes before each line, wrapped ones included, because the whole entry has to stay
// commented out. Obsolete entries are always translated and carry no references or flags.
void WriteObsolete(TWriter& writer, TRandom& random, std::unordered_set<std::string>& used)
{
    writer.Line("");
    const TMessage message = UniqueMessage(random, used);
    writer.String("#~ ", "msgid", Render(message, SourceWords, false));
    writer.String("#~ ", "msgstr", Render(message, TargetWords, true));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qb-gen-catalogue LINES OUT.po\n";
        return 1;
    }
    // Text that is not a number reads as 0, which leaves just the header.
    const unsigned long target = std::strtoul(argv[1], nullptr, 10);
    // Binary mode keeps LF line ends on platforms that would otherwise write CR LF.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    if (!file) {
        std::cerr << "qb-gen-catalogue: cannot create " << argv[2] << '\n';
        return 1;
    }
    TRandom random;
    std::unordered_set<std::string> used;
    TWriter writer(file);
    WriteHeader(writer);
    // Obsolete entries come last, as msgmerge leaves them: about 3% of the file.
    const unsigned long activeLines = target - target / 33;
    // Stops a little early because an entry takes several lines: with a limit of 970, none is
    // begun once 962 lines are written. A long entry can still run past the limit.
    while (writer.Lines() + 8 < activeLines)
        WriteEntry(writer, random, used);
    while (writer.Lines() + 12 < target)
        WriteObsolete(writer, random, used);
    // Fills up with empty comment lines to reach the exact count. If the last entry already went
    // past it, nothing is added and the file is slightly longer than asked.
    while (writer.Lines() < target)
        writer.Line("#");
    // Closed before the check, since buffered data may fail to reach the disk only now; the stream
    // then reports it.
    file.close();
    if (!file) {
        std::cerr << "qb-gen-catalogue: cannot write " << argv[2] << '\n';
        return 1;
    }
    // The count really written, which can differ from LINES.
    std::cout << writer.Lines() << '\n';
    return 0;
}
