/*
 * Parses the bytes with pugixml, finds the model elements at any depth by XPath and copies two
 * child texts out of them. The outcome tells bytes that do not parse from a document without a
 * model; only the former fills the error text.
 */
#include "firmware/VersionDocument.h"

#include <pugixml.hpp>

namespace firmware {

namespace {
// The element's whole text, as an XML document object's text property gives it: every
// descendant text and CDATA run, joined.
QString ElementText(pugi::xml_node element) {
    struct Collect : pugi::xml_tree_walker {
        QByteArray text;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                text += n.value();
            return true;
        }
    } collect;
    // A missing child arrives here as a null node; the walk is skipped and the result is an empty
    // string.
    if (element)
        element.traverse(collect);
    return QString::fromUtf8(collect.text).trimmed();
}
} // namespace

VersionDocument ParseVersionDocument(const QByteArray& bytes) {
    VersionDocument doc;
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed =
        xml.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_auto);
    if (!parsed || !xml.document_element()) {
        doc.outcome = VersionDocument::Outcome::NotXml;
        doc.error = parsed ? QStringLiteral("empty document")
                           : QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset);
        return doc;
    }
    const pugi::xpath_node_set models = xml.select_nodes("//model");
    doc.models = int(models.size());
    if (models.empty()) {
        doc.outcome = VersionDocument::Outcome::NoModel;
        return doc;
    }
    // Each pass overwrites both texts, so nothing carries over: if the first model has version 1.2
    // and a location and the last has only version 1.3, the result is 1.3 with an empty location.
    for (const pugi::xpath_node& m : models) {
        doc.version = ElementText(m.node().child("version"));
        doc.location = ElementText(m.node().child("location"));
    }
    doc.outcome = VersionDocument::Outcome::Loaded;
    return doc;
}

} // namespace firmware
