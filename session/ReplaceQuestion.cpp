// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ReplaceQuestion.h"

#include "po/TranslatedCount.h"

int TranslationsToReplace(const TUtf8Lines& source, const TRunOptions& options)
{
    return options.UntranslatedOnly ? 0 : TranslatedEntryCount(source);
}

QString ReplaceTranslationsQuestion(int count)
{
    if (count == 1)
        return QStringLiteral(
            "The source already has 1 translation. Replace it with a machine translation?");
    return QStringLiteral(
               "The source already has %1 translations. Replace them with machine translations?")
        .arg(count);
}
