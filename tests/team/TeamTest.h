// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The team memory's tests, against a real PostgreSQL that the test starts (TPostgresServer):
// the store (tst_team.cpp), several processes at once (ProcessTests.cpp), a server that goes
// away or refuses the login (ServerTests.cpp), and the lookups of both memories together
// (CombinedTests.cpp).

#include "common/PostgresServer.h"

#include <memory>
#include <QObject>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTeam : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // The fixture itself.
    void serverRuns();

private:
    std::unique_ptr<TPostgresServer> FServer;
};
