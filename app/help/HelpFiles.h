#pragma once
// Help, manual and contact links: where the shipped help pages and the manual are, what the
// about box shows of the maker's addresses, and the manual's PDF-viewer question. The
// opening itself is handed to the desktop through an opener the forms install.

#include <QString>
#include <QStringList>
#include <functional>

// The help pages: the first of the program's own "help" folder (a build tree) and the
// installed data folder that holds contents.txt; empty when none does.
QString HelpFolder(const QString& programDir);
// The manual: "manuals/Tremora.pdf" in the program's folder or the installed data folder.
// When neither exists, the installed path (so the caller can say which file is missing).
QString ManualFile(const QString& programDir);

// One line of the help contents: the page file (relative to the help folder) and its title.
struct HelpPage {
    QString file;
    QString title;
};
// Reads contents.txt: "file<TAB>title" per line, "#" comments and blank lines skipped.
QList<HelpPage> HelpContents(const QString& helpFolder);

// The web address as the about box shows it: without a leading "http://" in any case.
QString WebLabelText(const QString& address);
// What a click on about-box link i opens: links 1 and 2 are e-mail addresses.
QString AboutLinkTarget(int index, const QString& text);

// Asks the desktop's MIME database whether an application opens PDF files.
bool PdfViewerInstalled();

struct HelpDesktop {
    // A file path or an address (empty: the maker's web site); false when no program took it.
    std::function<bool(const QString&)> open;
    std::function<bool()> pdfViewerInstalled = PdfViewerInstalled;
};

// What a failed open says: what could not be opened, and where it is (the file's path, the
// address), so that the user can open it another way.
QString OpenFailedMessage(const QString& target);
// Hands target to the desktop and says so when no program opened it.
void OpenOrSay(const HelpDesktop& desktop, const QString& target);

// The manual tile: opens the manual, or, when no PDF viewer is installed and the user agrees,
// the page that explains how to install one.
void OpenManual(const HelpDesktop& desktop, const QString& manualFile);

// Texts of the PDF-viewer question.
extern const char* const kNoPdfViewerQuestion;
extern const char* const kNoPdfViewerTitle;
