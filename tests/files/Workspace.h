#pragma once
// A fresh workspace for command tests: empty folder table and state, an in-memory tree
// with its TreeManager, a scripted prompter and a temporary folder for files.

#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeFollow.h"
#include "model/TreeManager.h"

#include <QTemporaryDir>
#include <memory>

struct TestWorkspace {
    MemoryTreeControl tree;
    TreeManager treeManager{tree};
    FileManager fileManager;
    ScriptedPrompter prompts;
    QTemporaryDir dir;

    TestWorkspace() {
        gWorkspace.reset();
        gApp.reset();
        gPrefs.reset();
        gShell.reset();
        InstallTreeFollow(); // as the window does
        gApp.gTreeManager = &treeManager;
        gApp.gFileManager = &fileManager;
        gPrefs.gDataPath = dir.path() + QStringLiteral("/");
        setPrompter(&prompts);
    }
    ~TestWorkspace() {
        setPrompter(nullptr);
        gApp.gTreeManager = nullptr;
        gApp.gFileManager = nullptr;
        gWorkspace.reset();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Every node key with its text, in position order: a fingerprint of the tree.
    QStringList treeKeys() const {
        QStringList out;
        for (int i = 1; i <= tree.count(); ++i)
            out << tree.keyAt(i);
        return out;
    }
};
