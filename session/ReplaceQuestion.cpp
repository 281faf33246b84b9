// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ReplaceQuestion.h"

#include "po/TranslatedCount.h"

#include <QCoreApplication>

int TranslationsToReplace(const TUtf8Lines& source, const TRunOptions& options)
{
    return options.UntranslatedOnly ? 0 : TranslatedEntryCount(source);
}

QString ReplaceTranslationsQuestion(int count)
{
    if (count == 1)
        return QCoreApplication::translate(
            "ReplaceQuestion",
            "The source already has 1 translation. Replace it with a machine translation?");
    return QCoreApplication::translate(
               "ReplaceQuestion",
               "The source already has %1 translations. Replace them with machine translations?")
        .arg(count);
}
