// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/PairsList.h"

#include "base/PageProtocol.h"

// Appends one line per offer in list order; the last line ends with a newline too, and no offers
// give an empty array.
QByteArray WritePairsList(const QList<TEngine::TOffer>& offers)
{
    QByteArray list;
    for (const TEngine::TOffer& offer : offers)
        list += offer.Source.toUtf8() + PagePairsCodeSeparator + offer.Destination.toUtf8() +
                PagePairsFieldSeparator + offer.Engine.toUtf8() + '\n';
    return list;
}
