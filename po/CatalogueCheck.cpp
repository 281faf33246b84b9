#include "po/CatalogueCheck.h"

QList<TCatalogueProblem> CheckCatalogue(const TUtf8Lines& text, const QString& fileName, int limit)
{
    Q_UNUSED(text);
    Q_UNUSED(fileName);
    Q_UNUSED(limit);
    return {};
}

QString CatalogueProblemsText(const QList<TCatalogueProblem>& problems)
{
    Q_UNUSED(problems);
    return {};
}
