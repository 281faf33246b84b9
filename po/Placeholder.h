// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// One piece of a message kept out of the text sent to the page: the number of the token that
// stands for it there and the text it stands for. The placeholder protection's tokens are "[n]",
// the code shield's "[#n]" (po/CodeShield.h); each kind is numbered from 1.
struct TPlaceholder
{
    int Number = 0;
    bool Code = false;
    QString Span;

    // The token as the text sent carries it: "[n]" or "[#n]".
    QString Token() const
    {
        return (Code ? QStringLiteral("[#") : QStringLiteral("[")) + QString::number(Number) + u']';
    }
    bool operator==(const TPlaceholder&) const = default;
};

// The placeholders of a message, in the order their tokens are put back.
using TPlaceholders = QList<TPlaceholder>;
