// Build tool: turns the help pages into the printable manual, one chapter per page of the
// contents, so the manual and the help window never tell different stories.
//   tremora-manual HELP_FOLDER OUT.pdf
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

namespace {
// An unreadable file and an empty one both give an empty string, and the callers treat the two
// alike.
QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString BodyOf(const QString& html) {
    // The greedy group runs to the last closing body tag, and the dot option lets it cross line
    // ends.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = body.match(html);
    // A page without a body element is used whole.
    return m.hasMatch() ? m.captured(1) : html;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program name counts as the first argument. Exit code 2 means wrong usage, 1 a failed
    // build.
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: tremora-manual HELP_FOLDER OUT.pdf\n";
        return 2;
    }
    const QString folder = args.at(1);
    const QString contents = ReadText(folder + QStringLiteral("/contents.txt"));
    if (contents.isEmpty()) {
        QTextStream(stderr) << "tremora-manual: cannot read " << folder << "/contents.txt\n";
        return 1;
    }

    QString html = QStringLiteral("<h1 style=\"font-size:26pt\">Tremora</h1><p style=\"font-size:14pt\">User manual</p>");
    int chapter = 0;
    for (const QString& line : contents.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A line without a tab is taken whole as a file name, and an unreadable page stops the
        // build, whereas HelpContents skips lines it cannot use.
        const QString file = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        const QString page = ReadText(folder + QLatin1Char('/') + file);
        if (page.isEmpty()) {
            QTextStream(stderr) << "tremora-manual: cannot read " << file << '\n';
            return 1;
        }
        // The break comes before the first chapter too, so the title stands on a page of its own.
        html += QStringLiteral("<p style=\"page-break-before: always\"></p>") + BodyOf(page);
        ++chapter;
    }

    QTextDocument doc;
    // The closing slash marks the path as a folder; without it relative addresses would resolve
    // against its parent.
    doc.setBaseUrl(QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/')));
    // Must come before setHtml, because the default style sheet applies only to HTML parsed after
    // it is set.
    doc.setDefaultStyleSheet(ReadText(folder + QStringLiteral("/style.css")));
    // Pictures are handed over up front: the document does not load files by itself.
    static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString src = it.next().captured(1);
        const QImage picture(folder + QLatin1Char('/') + src);
        if (picture.isNull()) {
            QTextStream(stderr) << "tremora-manual: cannot read the picture " << src << '\n';
            return 1;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(src), picture);
    }
    doc.setHtml(html);

    // A page or picture that cannot be read has already ended the run, so the output is not
    // touched in that case.
    QDir().mkpath(QFileInfo(args.at(2)).absolutePath());
    QPdfWriter pdf(args.at(2));
    pdf.setTitle(QStringLiteral("Tremora user manual"));
    pdf.setCreator(QStringLiteral("Tremora"));
    // The page layout and resolution have to be set before print, which paginates the document for
    // the writer's page.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));
    pdf.setResolution(300);
    doc.print(&pdf);
    // With no chapters the PDF is still written, holding just the title page, but the exit code
    // reports failure.
    return chapter > 0 ? 0 : 1;
}
