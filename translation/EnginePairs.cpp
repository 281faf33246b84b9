#include "translation/EnginePairs.h"

TEnginePairs TEnginePairs::Parse(QByteArrayView body)
{
    Q_UNUSED(body);
    return {};
}

TEnginePairs::TKind TEnginePairs::For(int source, int destination) const
{
    Q_UNUSED(source);
    Q_UNUSED(destination);
    return TKind::Unknown;
}

QString TEnginePairs::EngineFor(int source, int destination) const
{
    Q_UNUSED(source);
    Q_UNUSED(destination);
    return {};
}

QString PseudoLocalisationQuestion(int source, int destination)
{
    Q_UNUSED(source);
    Q_UNUSED(destination);
    return {};
}
