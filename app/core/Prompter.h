#pragma once
// Every message box, input box and file/folder dialog goes through this interface:
// the program installs a Qt implementation, tests a scripted one.

#include <QString>
#include <QStringList>
#include <optional>

class Prompter {
public:
    enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
    enum class Icon { None, Critical, Question, Exclamation, Information };
    enum class Answer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

    virtual ~Prompter() = default;

    // A modal message; an empty title means the application title.
    virtual Answer message(const QString& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
                           const QString& title = {}) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText = {}) = 0;
    // File dialogs; an empty result means cancelled. filter uses "Label (*.a *.b);;..." form.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& folder, const QString& filter,
                             const QString& fileName = {}) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
};

// The installed prompter (a scripted one that answers OK/Cancel when none was installed).
Prompter& prompter();
void setPrompter(Prompter* p);

// Convenience for the commonest case: an OK box with the given icon.
void ShowMessage(const QString& text, Prompter::Icon icon = Prompter::Icon::None, const QString& title = {});
