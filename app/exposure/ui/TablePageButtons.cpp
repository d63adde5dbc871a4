/*
 * Adds two buttons to a row and ties them to callbacks that the page supplies, with the clipboard
 * access kept in one function.
 */
#include "exposure/ui/TablePageButtons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QPushButton>

void AddCopyPrintButtons(QWidget* page, QBoxLayout* buttons, std::function<QString()> text,
                         std::function<void()> print) {
    auto* copy = new QPushButton(QObject::tr("Copy"), page);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    auto* printButton = new QPushButton(QObject::tr("Print..."), page);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    buttons->addWidget(copy);
    buttons->addWidget(printButton);
    // text() runs at the click, so the copy is of the table as it then stands. With page as the
    // context, the connection ends when the page is destroyed.
    QObject::connect(copy, &QPushButton::clicked, page, [text = std::move(text)] { CopyTableText(text()); });
    QObject::connect(printButton, &QPushButton::clicked, page, std::move(print));
}

void CopyTableText(const QString& text) {
    QApplication::clipboard()->setText(text);
}
