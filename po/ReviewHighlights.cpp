#include "po/ReviewHighlights.h"

std::vector<THighlight> ReviewHighlights(const TUtf8Lines& text, int firstLine, int lastLine)
{
    Q_UNUSED(text);
    Q_UNUSED(firstLine);
    Q_UNUSED(lastLine);
    return {};
}
