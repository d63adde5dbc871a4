// Build tool: renders the scalable program icon into the fixed sizes desktops look for
// first (menus, task bars and file managers pick a PNG of their size when there is one).
//   tremora-icons ICON.svg OUT_FOLDER SIZE...   writes OUT_FOLDER/NxN/tremora.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: tremora-icons ICON.svg OUT_FOLDER SIZE...\n";
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        err << "tremora-icons: cannot read " << args[1] << '\n';
        return 1;
    }
    for (const QString& s : args.mid(3)) {
        bool ok = false;
        const int size = s.toInt(&ok);
        if (!ok || size <= 0) {
            err << "tremora-icons: not a size: " << s << '\n';
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            svg.render(&p, QRectF(0, 0, size, size));
        }
        const QString folder = QStringLiteral("%1/%2x%2").arg(args[2]).arg(size);
        const QString out = folder + QStringLiteral("/tremora.png");
        if (!QDir().mkpath(folder) || !image.save(out, "PNG")) {
            err << "tremora-icons: cannot write " << out << '\n';
            return 1;
        }
    }
    return 0;
}
