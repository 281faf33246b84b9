#include "po/EntryEdits.h"

std::vector<TLineEdit> AcceptEdits(const TUtf8Lines& text, int firstLine, int lastLine)
{
    Q_UNUSED(text);
    Q_UNUSED(firstLine);
    Q_UNUSED(lastLine);
    return {};
}

std::vector<TLineEdit> RevertEdits(const TUtf8Lines& source, const TUtf8Lines& destination,
                                   const TLineMap& map, int firstLine, int lastLine)
{
    Q_UNUSED(source);
    Q_UNUSED(destination);
    Q_UNUSED(map);
    Q_UNUSED(firstLine);
    Q_UNUSED(lastLine);
    return {};
}
