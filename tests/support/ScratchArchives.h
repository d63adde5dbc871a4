#pragma once
// New, empty archives for tests that run over either database: SQLite files in a scratch
// folder, or, built with TREMORA_ARCHIVE_PG, one database of a server the test starts
// itself, emptied for each new archive.
#ifdef TREMORA_ARCHIVE_PG
#include "PgServer.h"
#endif

#include "StartOrSkip.h"

#include <QString>
#include <QTemporaryDir>

class ScratchArchives {
public:
    explicit ScratchArchives(const QString& name) : m_name(name) {}

    // Starts the server, if any: false with *skip set when its binaries are missing, or
    // with *error on failure.
    bool start(QString* skip, QString* error) {
#ifdef TREMORA_ARCHIVE_PG
        return m_pg.start(skip, error);
#else
        Q_UNUSED(skip);
        *error = QStringLiteral("no scratch folder");
        return m_dir.isValid();
#endif
    }
    void stop() {
#ifdef TREMORA_ARCHIVE_PG
        m_pg.stop();
#endif
    }

    // The location of a new, empty archive.
    QString next() {
        ++m_count;
#ifdef TREMORA_ARCHIVE_PG
        QString error;
        const QString url =
            m_count == 1 ? m_pg.newDatabase(m_name, &error) : m_pg.emptyDatabase(m_name, &error);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return url;
#else
        return m_dir.filePath(QStringLiteral("%1%2.sqlite").arg(m_name).arg(m_count));
#endif
    }

private:
    QString m_name;
    QTemporaryDir m_dir;
    int m_count = 0;
#ifdef TREMORA_ARCHIVE_PG
    PgServer m_pg;
#endif
};
