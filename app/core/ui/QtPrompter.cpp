/*
 * Turns the program's prompts into Qt dialogs and Qt's results back into the program's own
 * answers. A message box maps its icon and buttons through the ToQt overloads and the pressed
 * button through FromQt; message and input also share the title fallback and the line-break
 * conversion. Each call blocks until the user closes the dialog, which has owner_ as its parent.
 * Cancelling an input gives nullopt, cancelling a file or folder dialog an empty string.
 */
#include "core/ui/QtPrompter.h"

#include "core/Identity.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon ToQt(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::None:
        break;
    }
    // Reached for None and for a value outside the enum.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(Prompter::Buttons b) {
    switch (b) {
    case Prompter::Buttons::OK:
        return QMessageBox::Ok;
    case Prompter::Buttons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompter::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case Prompter::Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Takes the standard button that exec returns. Esc counts as the box's escape button: in an
// OK-only box that is OK itself, so the answer is OK, while a box with a Cancel button gives
// Cancel.
Prompter::Answer FromQt(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return Prompter::Answer::Yes;
    case QMessageBox::No:
        return Prompter::Answer::No;
    case QMessageBox::Retry:
        return Prompter::Answer::Retry;
    case QMessageBox::Abort:
        return Prompter::Answer::Abort;
    case QMessageBox::Ignore:
        return Prompter::Answer::Ignore;
    case QMessageBox::Ok:
        return Prompter::Answer::OK;
    default:
        return Prompter::Answer::Cancel;
    }
}

QString TitleOr(const QString& title) { return title.isEmpty() ? gAppTitle : title; }

// Message texts use CR LF line breaks; a label wants LF.
QString PlainLines(const QString& text) {
    QString s = text;
    // Only the pair is replaced; a lone CR or LF stays.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}
} // namespace

Prompter::Answer QtPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title) {
    QMessageBox box(ToQt(icon), TitleOr(title), PlainLines(text), ToQt(buttons), owner_);
    return FromQt(box.exec());
}

// getText returns an empty string both for Cancel and for an accepted empty box, so ok decides:
// nullopt means cancelled, an empty string means the user confirmed no text.
std::optional<QString> QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner_, TitleOr(title), PlainLines(prompt), QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// A filter reads "Label (patterns)": the dialog shows only the label and filters on the
// patterns, so that a label carrying its own pattern text is shown as written.
QString QtPrompter::openFile(const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner_, title, folder, filter, nullptr,
                                        QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
}

QString QtPrompter::saveFile(const QString& title, const QString& folder, const QString& filter,
                             const QString& fileName) {
    // With folder "C:/Data" and name "run.txt" the dialog starts at "C:/Data/run.txt", the name
    // already filled in; without a name it just opens the folder.
    const QString start = fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
    return QFileDialog::getSaveFileName(owner_, title, start, filter, nullptr, QFileDialog::HideNameFilterDetails);
}

QString QtPrompter::chooseFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(owner_, title, folder);
}
