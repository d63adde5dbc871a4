/*
 * Routes every question through one process-wide prompter pointer, and gives the scripted answers
 * when that pointer is null. The scripted prompter records each question before it looks for an
 * answer, so even a cancelled dialog shows up in the record. Messages, inputs and file dialogs
 * draw on separate queues, but the three file dialogs share one, so their answers must be queued
 * in the order the dialogs open.
 */
#include "core/ScriptedPrompter.h"

namespace {
ScriptedPrompter gFallbackPrompter;
Prompter* gPrompter = nullptr;
} // namespace

Prompter& prompter() { return gPrompter ? *gPrompter : gFallbackPrompter; }
// The pointer is only borrowed: p must outlive its use here, and nullptr brings the fallback back.
void setPrompter(Prompter* p) { gPrompter = p; }

void ShowMessage(const QString& text, Prompter::Icon icon, const QString& title) {
    prompter().message(text, Prompter::Buttons::OK, icon, title);
}

Prompter::Answer ScriptedPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title) {
    asked.append({QStringLiteral("message"), text, title, {}, buttons, icon});
    if (!answers.isEmpty())
        return answers.dequeue();
    // OK is mapped to a button the box really has; RetryCancel gives Cancel, so a caller looping
    // on Retry ends. Any other default is returned unchanged, even if the box lacks that button.
    if (defaultAnswer == Answer::OK) {
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::RetryCancel:
            return Answer::Cancel;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        default:
            return Answer::OK;
        }
    }
    return defaultAnswer;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title,
                                               const QString& defaultText) {
    asked.append({QStringLiteral("input"), prompt, title, defaultText});
    if (!inputs.isEmpty())
        return inputs.dequeue();
    return std::nullopt;
}

QString ScriptedPrompter::openFile(const QString& title, const QString& folder, const QString& filter) {
    asked.append({QStringLiteral("open"), title, folder, filter});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& folder, const QString& filter,
                                   const QString& fileName) {
    asked.append({QStringLiteral("save"), title, folder, filter + QStringLiteral("|") + fileName});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString& folder) {
    asked.append({QStringLiteral("folder"), title, folder, {}});
    return files.isEmpty() ? QString() : files.dequeue();
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    for (const auto& r : asked)
        if (r.kind == QLatin1String("message"))
            out << r.text;
    return out;
}
