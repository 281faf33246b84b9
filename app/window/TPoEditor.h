#pragma once

#include "po/LineList.h"

#include <Qsci/qsciscintilla.h>

class TPoLexer;

// One of the two paired editors. It holds the text exactly as loaded (lines joined with LF in
// the editor, the file's own line-break style kept beside it), numbers its lines in a gutter as
// wide as the digits need, and colours PO text.
class TPoEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit TPoEditor(QWidget* parent = nullptr);

    // Replaces the whole text by lines in one update: undo history cleared, caret at the start,
    // view at the top left, unmodified. The list's line-break style is kept for Lines().
    void LoadLines(const TLineList& lines);
    // The current lines, with the style of the text last loaded (CRLF before any load).
    TLineList Lines() const;
    // Empties the editor entirely: text, markers, undo history, modified flag.
    void ClearAll();
    // True when the text is empty, that is no line or a single empty line.
    bool IsTextEmpty() const;

    // Number of digits the gutter is sized for (at least 2).
    int GutterDigits() const { return FGutterDigits; }

    // The installed family used for "Courier New" (itself, or the nearest monospace font).
    static QString MonospaceFamily();
    // A font of that family whose character height is pixels on this screen.
    static QFont MonospaceFont(int pixels);

private:
    void UpdateGutter();

    TPoLexer* FLexer = nullptr;
    LineBreakStyle FLineBreakStyle = LineBreakStyle::CRLF;
    int FGutterDigits = 0;
};
