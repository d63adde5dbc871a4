/*
 * Puts the Prompter interface on top of Qt dialogs that share one parent window. The owner can be
 * given later through setOwner, so a prompter may exist before any window does.
 */
#pragma once
// The program's Prompter: modal Qt message boxes, input boxes and file dialogs.

#include "core/Prompter.h"

class QWidget;

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter,
                     const QString& fileName) override;
    QString chooseFolder(const QString& title, const QString& folder) override;

private:
    // Not owned and may be null; a window set here must outlive its use or be replaced through
    // setOwner.
    QWidget* owner_;
};
