/*
 * Locates the help pages and the manual on disk, reads the contents list, and turns failed opens
 * into messages that name what could not be opened. Both lookups start from the program's folder
 * and check the disk anew on each call, as nothing is cached. OpenManual settles the PDF viewer
 * question first, then checks that the file exists, and only then calls the opener.
 */
#include "help/HelpFiles.h"

#include "core/Prompter.h"
#include "core/TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

const char* const kNoPdfViewerQuestion =
    "No program to view PDF files was found. Open the page that explains how to install a PDF viewer?";
const char* const kNoPdfViewerTitle = "PDF viewer not found";

namespace {
// The installed data folder seen from the program's folder (bin/ -> share/tremora/).
QString InstalledData(const QString& programDir) {
    // cleanPath resolves the ".." as text: /opt/x/bin gives /opt/x/share/tremora.
    return QDir::cleanPath(programDir + QStringLiteral("/../share/tremora"));
}
} // namespace

QString HelpFolder(const QString& programDir) {
    // The test is for contents.txt, not for the folder, so a help folder without it falls through
    // to the installed one.
    for (const QString& dir : {programDir + QStringLiteral("/help"), InstalledData(programDir) + QStringLiteral("/help")})
        if (QFileInfo::exists(dir + QStringLiteral("/contents.txt")))
            return QDir::cleanPath(dir);
    return {};
}

QString ManualFile(const QString& programDir) {
    const QString own = QDir::cleanPath(programDir + QStringLiteral("/manuals/Tremora.pdf"));
    const QString installed = InstalledData(programDir) + QStringLiteral("/manuals/Tremora.pdf");
    return QFileInfo::exists(own) ? own : installed;
}

QList<HelpPage> HelpContents(const QString& helpFolder) {
    QList<HelpPage> pages;
    QFile f(helpFolder + QStringLiteral("/contents.txt"));
    // A missing contents file gives an empty list, the same result as a file with no usable lines.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        // Drops lines without a tab (-1) and lines whose file name is empty (0).
        if (tab <= 0)
            continue;
        const QString file = line.left(tab).trimmed();
        // Pages stay inside the help folder.
        if (file.contains(QLatin1String("..")) || QDir::isAbsolutePath(file))
            continue;
        // The split is at the first tab, so further tabs stay in the title.
        pages.append({file, line.mid(tab + 1).trimmed()});
    }
    return pages;
}

QString WebLabelText(const QString& address) {
    if (address.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
        return address.mid(7);
    return address;
}

QString AboutLinkTarget(int index, const QString& text) {
    return (index == 1 || index == 2) ? QStringLiteral("mailto:") + text : text;
}

bool PdfViewerInstalled() {
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    // Blocks the caller for up to two seconds for the start and five for the answer; a missing
    // xdg-mime counts as no viewer.
    if (!p.waitForStarted(2000) || !p.waitForFinished(5000))
        return false;
    // Exit code 0 is not enough: the output must also name an application.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

QString OpenFailedMessage(const QString& target) {
    // Uses the same fallback text as OpenDocument, so the message names the address that was
    // tried.
    const QString text = target.isEmpty() ? GetResText(5002) : target;
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QStringLiteral("No e-mail program could be started to write to %1.").arg(text.mid(7));
    if (QDir::isAbsolutePath(text))
        return QStringLiteral("No program could be started to open %1.").arg(QDir::toNativeSeparators(text));
    return QStringLiteral("No web browser could be started to open %1.").arg(text);
}

void OpenOrSay(const HelpDesktop& desktop, const QString& target) {
    if (desktop.open && !desktop.open(target))
        ShowMessage(OpenFailedMessage(target), Prompter::Icon::Exclamation);
}

void OpenManual(const HelpDesktop& desktop, const QString& manualFile) {
    // A missing probe counts as no viewer.
    const bool viewer = desktop.pdfViewerInstalled && desktop.pdfViewerInstalled();
    // Only Yes leads to the help page; after No the manual is still tried, since the desktop may
    // open it anyway.
    if (!viewer && prompter().message(QString::fromLatin1(kNoPdfViewerQuestion), Prompter::Buttons::YesNo,
                                      Prompter::Icon::Question,
                                      QString::fromLatin1(kNoPdfViewerTitle)) == Prompter::Answer::Yes) {
        OpenOrSay(desktop, GetResText(5001));
        return;
    }
    // ManualFile returns a path even when neither copy exists, so existence is checked here.
    if (!QFileInfo::exists(manualFile)) {
        ShowMessage(QStringLiteral("The manual %1 could not be found.").arg(QDir::toNativeSeparators(manualFile)),
                    Prompter::Icon::Exclamation);
        return;
    }
    if (desktop.open && !desktop.open(manualFile))
        ShowMessage(
            QStringLiteral("The manual could not be opened: no program for PDF files could be started.\n"
                           "The manual is %1")
                .arg(QDir::toNativeSeparators(manualFile)),
            Prompter::Icon::Exclamation);
}
