#include "po/CatalogueEntries.h"

std::vector<TCatalogueEntry> ScanCatalogueEntries(const TUtf8Lines& text)
{
    Q_UNUSED(text);
    return {};
}

int EntryAtLine(const std::vector<TCatalogueEntry>& entries, int line)
{
    Q_UNUSED(entries);
    Q_UNUSED(line);
    return -1;
}

int NextEntry(const std::vector<TCatalogueEntry>& entries, int line, bool forward,
              const std::function<bool(const TCatalogueEntry&)>& wanted)
{
    Q_UNUSED(entries);
    Q_UNUSED(line);
    Q_UNUSED(forward);
    Q_UNUSED(wanted);
    return -1;
}

TCatalogueStatistics CountCatalogueEntries(const std::vector<TCatalogueEntry>& entries)
{
    Q_UNUSED(entries);
    return {};
}

QString StatisticsText(const TCatalogueStatistics& statistics)
{
    return QStringLiteral("%1 translated · %2 fuzzy · %3 untranslated")
        .arg(statistics.Translated)
        .arg(statistics.Fuzzy)
        .arg(statistics.Untranslated);
}
