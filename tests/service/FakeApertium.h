// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// An Apertium data folder with one mode, eng-spa, whose single stage reads texts in null-flush
// mode and gives each back in capitals. A text holding "slow" makes it sleep for a minute, one
// holding "hold" for a second, one holding "crash" makes it exit. Environment() points
// APERTIUM_DATADIR at it.
class TFakeApertium
{
public:
    TFakeApertium();
    bool IsValid() const { return FValid; }
    QProcessEnvironment Environment() const;

private:
    QTemporaryDir FFolder;
    bool FValid = false;
};

// The processes whose process group is group (a pipeline started by the service).
QList<int> ProcessesInGroup(int group);
// The process of the pipeline that the service's log names as started number n of mode.
int PipelineProcess(const QString& log, const QString& mode, int n);
