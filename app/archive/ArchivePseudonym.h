#pragma once
// Pseudonymous output: every employee name becomes "W-" and 8 hexadecimal digits of the
// HMAC-SHA256 of the name as names are matched (NormalisedName: trimmed, blanks collapsed,
// case folded) under the secret the
// archive keeps (archive_secret: in a team archive only admins may read it). The same name
// gives the same code in every output of one archive, and another code in another archive;
// without the secret the code cannot be worked back, nor tried against a list of names.

#include <QByteArray>
#include <QString>
#include <vector>

class Archive;
struct Folder;

class ArchivePseudonyms {
public:
    // Reads the archive's secret; false with a message when this user may not read it.
    bool load(Archive& archive, QString& error);
    // The code of a name; an empty name stays empty.
    QString code(const QString& name) const;
    bool loaded() const { return !m_secret.isEmpty(); }

private:
    QByteArray m_secret;
};

// Every log's employee in the folders replaced by its code.
void PseudonymiseFolders(const ArchivePseudonyms& pseudonyms, std::vector<Folder>& folders);

// The same under the secret of the archive at location (empty: the default), which is not
// made when it is not there.
bool PseudonymiseWithArchive(const QString& location, std::vector<Folder>& folders, QString& error);
