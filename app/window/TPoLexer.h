// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <Qsci/qscilexercustom.h>

// The colouring of both editors: AWK-style token classes, which in PO text show comment lines in
// blue, quoted message texts in teal and operators in bold. Styling is line-local and done only
// for the ranges the editor asks for, so a large catalogue loads without a full pass over it.
class TPoLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    enum TStyle
    {
        Default = 0,
        Comment,
        String,
        Symbol,
        ReservedWord,
        BuiltInFunction,
        SpecialVariable,
        Identifier,
        Number,
        StyleCount
    };

    // font: the editors' text font; bold styles use it in bold.
    TPoLexer(const QFont& font, QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    // The style of each byte of one line of UTF-8 text (no line break), as styleText applies it.
    static QByteArray StyleLine(const QByteArray& line);

private:
    QFont FFont;
};
