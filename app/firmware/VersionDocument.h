#pragma once
// The firmware server's version document: every "//model" element's version and location
// texts, the last element winning. Other elements and attributes are ignored.

#include <QByteArray>
#include <QString>

namespace firmware {

struct VersionDocument {
    enum class Outcome { Loaded, NotXml, NoModel };
    Outcome outcome = Outcome::NotXml;
    QString version;  // text of the last model's version child
    QString location; // text of the last model's location child
    int models = 0;
    QString error;    // why the bytes are not an XML document
};

VersionDocument ParseVersionDocument(const QByteArray& bytes);

} // namespace firmware
