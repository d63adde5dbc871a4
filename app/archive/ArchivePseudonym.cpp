/*
 * Replaces employee names by codes made with the archive's secret. load() must have succeeded
 * before code() is used, as code() does not check for the secret; PseudonymiseWithArchive keeps
 * that order and changes the folders only once both the opening and the loading have worked.
 */
#include "archive/ArchivePseudonym.h"

#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "model/Records.h"

#include <QMessageAuthenticationCode>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool ArchivePseudonyms::load(Archive& archive, QString& error) {
    // Cleared first, so that loaded() is false after a failed load.
    m_secret.clear();
    QSqlQuery q(archive.database());
    if (!q.exec(QStringLiteral("SELECT secret FROM archive_secret"))) {
        error = QStringLiteral(
                    "Pseudonymous output needs the archive's secret, which this user may not read (%1).")
                    .arg(SqlErrorText(q.lastError()));
        return false;
    }
    if (q.next())
        m_secret = q.value(0).toString().toLatin1();
    // The query can succeed and still give no row; that counts as not being allowed to read the
    // secret.
    if (m_secret.isEmpty()) {
        error = QStringLiteral(
            "Pseudonymous output needs the archive's secret, which only an admin of a team may "
            "read.");
        return false;
    }
    return true;
}

QString ArchivePseudonyms::code(const QString& name) const {
    const QString normal = NormalisedName(name);
    if (normal.isEmpty())
        return {};
    const QByteArray mac =
        QMessageAuthenticationCode::hash(normal.toUtf8(), m_secret, QCryptographicHash::Sha256).toHex();
    // The first 8 of the 64 hexadecimal digits are kept.
    return QStringLiteral("W-") + QString::fromLatin1(mac.left(8));
}

void PseudonymiseFolders(const ArchivePseudonyms& pseudonyms, std::vector<Folder>& folders) {
    // Groups and measurements are numbered from 1, up to and including their count.
    for (Folder& f : folders)
        for (int gi = 1; gi <= f.iGroupCount(); ++gi) {
            MeasurementGroup& g = f.aGroups.at(gi);
            for (int mi = 1; mi <= g.iMeasurementCount(); ++mi) {
                Measurement& m = g.aMeasurements.at(mi);
                m.sEmployee = pseudonyms.code(m.sEmployee);
            }
        }
}

bool PseudonymiseWithArchive(const QString& location, std::vector<Folder>& folders, QString& error) {
    Archive archive;
    ArchivePseudonyms pseudonyms;
    if (!archive.open(location, error, Archive::Access::MustExist) || !pseudonyms.load(archive, error))
        return false;
    PseudonymiseFolders(pseudonyms, folders);
    return true;
}
