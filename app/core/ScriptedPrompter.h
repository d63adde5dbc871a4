#pragma once
// A Prompter for tests and batch tools: records every question with its exact texts
// and answers from queues (default answers when a queue is empty).

#include "core/Prompter.h"

#include <QList>
#include <QQueue>

class ScriptedPrompter : public Prompter {
public:
    struct Record {
        QString kind; // "message", "input", "open", "save", "folder"
        QString text; // message or prompt text, or dialog title
        QString title;
        QString extra; // filter or default text
        Buttons buttons = Buttons::OK;
        Icon icon = Icon::None;
    };

    QList<Record> asked;
    QQueue<Answer> answers;                  // message answers
    QQueue<std::optional<QString>> inputs;   // input box answers
    QQueue<QString> files;                   // open/save/folder answers ("" = cancel)
    Answer defaultAnswer = Answer::OK;

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& filter,
                     const QString& fileName) override;
    QString chooseFolder(const QString& title, const QString& folder) override;

    // Texts of every message asked, in order.
    QStringList messages() const;
    void clear() { asked.clear(); }
};
