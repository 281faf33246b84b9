// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ScriptedHttpServer.h"
#include "lines/LineList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers shared by the tests that stand in for the translation page.

// The text parameter of a recorded translation request, form-decoded.
QString RequestedText(const QByteArray& request);
// The langpair parameter of a recorded translation request, as sent ("en|de").
QByteArray LanguagePair(const QByteArray& request);
// A translation page that gives every text back in capitals, which keeps the tokens and the
// full stop of the intelligent protection intact.
TScriptedReply CapitalsPage(const QByteArray& request);

// A line list holding exactly these lines.
TLineList Lines(const QStringList& lines);
