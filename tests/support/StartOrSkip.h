#pragma once

#include <QString>

// QSKIP and QFAIL come from <QTest>, which the tests using it include; the benchmarks that
// share PgServer.h do not use it.
// In initTestCase: starts a fixture with start(QString* skip, QString* error) (a PgServer, or
// scratch archives over either database), skipping the test where PostgreSQL is not installed and
// failing it where the server will not start.
#define START_SERVER_OR_SKIP(fixture)                                                              \
    do {                                                                                           \
        QString startSkip, startError;                                                             \
        if (!(fixture).start(&startSkip, &startError)) {                                           \
            if (!startSkip.isEmpty())                                                              \
                QSKIP(qPrintable(startSkip));                                                      \
            QFAIL(qPrintable(startError));                                                         \
        }                                                                                          \
    } while (false)
