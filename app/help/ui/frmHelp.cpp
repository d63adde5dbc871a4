/*
 * Shows the help pages in a browser beside a list of their titles and keeps the two in step.
 * Choosing a row calls showPage, which loads the file; following a link changes the browser's
 * source, which in turn selects the matching row. The constructor loads no page, so showContents
 * has to be called after it.
 */
#include "help/ui/frmHelp.h"

#include "core/Identity.h"
#include "core/Twips.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

frmHelp::frmHelp(const QString& helpFolder, QWidget* owner)
    : QWidget(owner, Qt::Window), folder_(helpFolder), pages_(HelpContents(helpFolder)) {
    setObjectName(QStringLiteral("frmHelp"));
    // The window frees itself when closed, so a pointer kept to it must be able to notice, as the
    // QPointer in ShowHelpContents does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(gAppName + QStringLiteral(" Help"));
    setWindowIcon(QApplication::windowIcon());

    auto* split = new QSplitter(Qt::Horizontal, this);
    lstContents = new QListWidget(split);
    lstContents->setObjectName(QStringLiteral("lstContents"));
    // Rows are added in the order of pages_, so a row number is also an index into pages_.
    for (const HelpPage& p : pages_)
        lstContents->addItem(p.title);
    txtPage = new QTextBrowser(split);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setOpenExternalLinks(true); // http and mailto go to the desktop
    txtPage->setSearchPaths({folder_});
    // The pages' own style sheet: the browser does not follow their <link> to it.
    QFile css(folder_ + QStringLiteral("/style.css"));
    // Set before the first page is loaded, since it affects only HTML parsed afterwards.
    if (css.open(QIODevice::ReadOnly))
        txtPage->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
    split->addWidget(lstContents);
    split->addWidget(txtPage);
    // Extra width goes to the page, not to the list.
    split->setStretchFactor(1, 1);
    lstContents->setMinimumWidth(TwipsToPixels(3300));
    split->setSizes({TwipsToPixels(3600), TwipsToPixels(11000)});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(lstContents, &QListWidget::currentRowChanged, this, &frmHelp::showPage);
    // A link to another page selects it in the contents.
    connect(txtPage, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // fileName leaves out the folder and any "#" part, so a link to a section still finds its
        // page.
        const QString file = url.fileName();
        for (int i = 0; i < pages_.size(); ++i)
            if (pages_.at(i).file == file && lstContents->currentRow() != i) {
                // Without the block, the new row would call showPage and load the page again
                // without the link's "#" part.
                const QSignalBlocker block(lstContents);
                lstContents->setCurrentRow(i);
            }
    });

    QSize size(TwipsToPixels(15000), TwipsToPixels(11500));
    // Limits width and height separately to 90 percent of the owner's screen.
    if (owner && owner->screen())
        size = size.boundedTo(owner->screen()->availableGeometry().size() * 0.9);
    resize(size);
}

void frmHelp::showContents() {
    // Selecting the row loads the page through currentRowChanged.
    if (!pages_.isEmpty())
        lstContents->setCurrentRow(0);
}

void frmHelp::showPage(int index) {
    // The list reports row -1 when nothing is selected.
    if (index < 0 || index >= pages_.size())
        return;
    txtPage->setSource(QUrl::fromLocalFile(folder_ + QLatin1Char('/') + pages_.at(index).file));
}
