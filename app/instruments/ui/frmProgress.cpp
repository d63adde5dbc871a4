/*
 * Shows the progress text, an optional count with a bar, and Cancel, while the caller does the
 * work. The button, Escape and closing the box all lead to cmdCancel_Click, which sets
 * gApp.CancelRequested; the working loop has to look at that flag and stop by itself. Cancel also
 * unloads the box, and the next showBox clears the flag, so the flag must be read before the box
 * is shown again.
 */
#include "instruments/ui/frmProgress.h"

#include "core/AppState.h"
#include "core/TextTable.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

frmProgress::frmProgress(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(GetResText(3001)); // "Download Progress"
    // While a download waits, Cancel here is the only input that may act: the rest of
    // the program is blocked although the waiting loops keep events flowing.
    setWindowModality(Qt::ApplicationModal);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setMinimumWidth(280);
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(false);
    barProgress->hide();
    cmdCancel = new QPushButton(GetResText(1065), this); // "Cancel"
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress);
    layout->addWidget(barProgress);
    layout->addLayout(buttons);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProgress::cmdCancel_Click);
}

void frmProgress::setProgressText(const QString& text) {
    // Kept without a count, so that setProgressCount can build each new line from it: "Reading"
    // with 3 and 12 gives "Reading 3 of 12".
    text_ = text;
    barProgress->hide();
    lblProgress->setText(text);
    // Let the new text paint even while the caller goes on working.
    lblProgress->repaint();
}

void frmProgress::setProgressCount(int current, int total) {
    // With no known total there is nothing to measure against, so the plain text returns and the
    // bar goes.
    if (total <= 0) {
        setProgressText(text_);
        return;
    }
    lblProgress->setText(QStringLiteral("%1 %2 of %3").arg(text_).arg(current).arg(total));
    barProgress->setRange(0, total);
    // QProgressBar ignores a value outside its range; clamping makes 13 of 12 show a full bar
    // instead of the previous position.
    barProgress->setValue(std::clamp(current, 0, total));
    // isHidden looks at the bar's own state; isVisible would also be false while the whole box is
    // not shown.
    if (barProgress->isHidden()) {
        barProgress->show();
        if (isVisible())
            adjustSize();
    }
    lblProgress->repaint();
    barProgress->repaint();
}

void frmProgress::showBox(bool centreOnScreen) {
    if (!loaded_) {
        loaded_ = true;
        gApp.CancelRequested = false;
    }
    adjustSize();
    QRect area;
    // Without an owner the box falls back to the centre of the screen.
    if (!centreOnScreen && parentWidget())
        area = parentWidget()->frameGeometry();
    else if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void frmProgress::unloadBox() {
    loaded_ = false;
    hide();
}

void frmProgress::cmdCancel_Click() {
    gApp.CancelRequested = true;
    unloadBox();
}

void frmProgress::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Another window took the focus: come back in front so that Cancel stays reachable.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        raise();
}

void frmProgress::closeEvent(QCloseEvent* event) {
    cmdCancel_Click();
    event->accept();
}

void frmProgress::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Escape with reject, hiding the box without requesting the cancel.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
