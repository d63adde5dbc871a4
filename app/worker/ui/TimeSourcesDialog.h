#pragma once
// The logs of one day of a worker with the time source of each, which the user may change:
// the choice is kept in the archive (the data files have no such field). The dialog only
// shows and collects; the page writes the choices and reads the day again.

#include "archive/ArchiveLog.h"

#include <QDialog>
#include <QHash>

class QTableWidget;

class TimeSourcesDialog : public QDialog {
    Q_OBJECT
public:
    TimeSourcesDialog(const QString& title, const QList<ArchiveLog>& logs, QWidget* parent = nullptr);
    // The logs whose source was changed: the archive's row and the new source ("" to let
    // the program tell it from the times again).
    QHash<qint64, QString> changes() const;

    QTableWidget* table = nullptr;

private:
    QList<ArchiveLog> logs_;
};
