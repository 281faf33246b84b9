#include "translation/ReviewMarks.h"

#include "translation/TranslationRun.h"

TReviewMarks RunReviewMarks(const TTranslationRun& run)
{
    Q_UNUSED(run);
    return {};
}

TReviewMarks FuzzyEntryMarks(const TUtf8Lines& text, const std::vector<TCatalogueEntry>& entries)
{
    Q_UNUSED(text);
    Q_UNUSED(entries);
    return {};
}
