/*
 * Rebuilds the global workspace, application and shell state for an editing test and points the
 * global tree manager, prompter and forms at objects the fixture owns. setUp has to run first,
 * since tree and tm are null until then. Folders go in through addFolder, click and selectRows
 * stand in for the user, and the scripted answers are queued beforehand. The shell callbacks hold
 * the fixture's address, so it must stay where it is until tearDown unhooks them.
 */
#pragma once
// A small workspace for the editing tests: an in-memory tree, a scripted prompter and
// scripted forms, the measurement table's selection as two numbers, and a recorder of
// what the commands ask of the window.

#include "Builders.h"

#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "files/DataFileFormat.h"
#include "model/EditForms.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/TreeFollow.h"
#include "model/MemoryTreeControl.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"

#include <QQueue>
#include <QStringList>
#include <memory>

// QFETCH's value inside an expression.
#define FETCHED(Type, name) (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<Type>())))

// Answers leave each queue in the order they were put in. An empty queue answers nullopt, so a
// test that queues nothing still gets a reply, and shown tells whether the form was asked for at
// all.
struct ScriptedForms : EditForms {
    QQueue<std::optional<QString>> times;
    QQueue<std::optional<LogDetails>> details;
    QStringList shown; // what each form was shown with
    std::optional<QString> exposureTime(int h, int m) override {
        shown << QStringLiteral("exposure %1:%2").arg(h).arg(m);
        return times.isEmpty() ? std::nullopt : times.dequeue();
    }
    std::optional<LogDetails> logDetails(const LogDetails& d) override {
        // The four values go into a single arg call, which fills all places in one pass; chained
        // calls would treat a "%2" inside a record name as a place to fill.
        shown << QStringLiteral("log %1|%2|%3|%4").arg(d.sRecord, d.sEmployee, d.sTool, d.sLocation);
        return details.isEmpty() ? std::nullopt : details.dequeue();
    }
    void showPicture(const QString& path) override { shown << QStringLiteral("picture ") + path; }
};

inline Measurement Log(const QString& employee, const QString& tool, int day, int hour = 8, int units = 0) {
    Measurement m;
    m.sEmployee = employee;
    m.sTool = tool;
    m.sRecord = QStringLiteral("R%1").arg(day);
    m.sLocation = QStringLiteral("Yard");
    m.iStartDay = static_cast<int16_t>(day);
    m.iStartMonth = 3;
    m.iStartYear = 9;
    m.iStartHour = static_cast<int16_t>(hour);
    m.iUnits = static_cast<int16_t>(units);
    m.sInclude = QStringLiteral("Y");
    m.lExpHours = 1;
    // Day and hour both go into the value, so logs that differ in either can be told apart: day 3
    // at hour 8 gives 3.08.
    m.dX = day + hour / 100.0;
    return m;
}

using build::Group;

struct EditFixture {
    std::unique_ptr<MemoryTreeControl> tree;
    std::unique_ptr<TreeManager> tm;
    ScriptedPrompter prompts;
    ScriptedForms forms;
    int selFirst = 0, selLast = 0; // the table's Row and RowSel
    QStringList calls;

    void setUp() {
        // The resets come before anything is hooked up, as gShell.reset() further down would wipe
        // the callbacks set below.
        gWorkspace.reset();
        gApp.reset();
        gShell.reset();
        InstallTreeFollow(); // as the window does
        ResetFolderUndo();
        tree = std::make_unique<MemoryTreeControl>();
        tm = std::make_unique<TreeManager>(*tree);
        gApp.gTreeManager = tm.get();
        // Assigned in place, so the address handed to setPrompter remains that of the member. The
        // forms below work the same way.
        prompts = ScriptedPrompter{};
        setPrompter(&prompts);
        forms = ScriptedForms{};
        setEditForms(&forms);
        selFirst = selLast = 0;
        calls.clear();
        // Reads the two numbers when a command asks, so a later selectRows takes effect without
        // installing the callback again.
        gShell.measurementSelection = [this] { return std::pair<int, int>{selFirst, selLast}; };
        gShell.showHomePage = [this] { calls << "home"; };
        gShell.showGroup = [this] { calls << "group"; };
        gShell.showLocation = [this] { calls << "location"; };
        gShell.showSnapshot = [this] { calls << "snapshot"; };
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        gPrefs.gDefaultIntegration = QStringLiteral("2");
    }
    void tearDown() {
        ResetFolderUndo();
        // The global pointer goes before the manager it points to, and the manager before the tree
        // it was built on.
        gApp.gTreeManager = nullptr;
        tm.reset();
        tree.reset();
        gShell.reset();
        setPrompter(nullptr);
        setEditForms(nullptr);
    }

    // Returns the folder's index in the table, not its node number. The branch is made first
    // because its number must be in f before f is moved into the table, and the fill needs the
    // index that AppendFolder gives.
    int addFolder(Folder f) {
        const int n = tm->CreateFolderBranch(true, f.sName, f.sGroupBy);
        f.iNodeNo = static_cast<int16_t>(n);
        const int index = AppendFolder(std::move(f));
        tm->FillFolderBranch(index, false, {});
        return index;
    }

    // Employee folder, saved: HAV groups Ann (3 logs) and Bob (1), WBV group Cid (2);
    // two locations, two snapshots.
    static Folder employeeFolder(const QString& name = QStringLiteral("Site")) {
        // Days run from 1 to 6 over the whole folder, so the records R1 to R6 name one log each,
        // whichever group a command moves it to.
        Folder f;
        f.sName = name;
        f.sGroupBy = QStringLiteral("Employee");
        f.bSaved = true;
        AppendGroup(f, Group("Ann", ModeHAV, {Log("Ann", "Drill", 1), Log("Ann", "Saw", 2), Log("Ann", "Drill", 3)}));
        AppendGroup(f, Group("Bob", ModeHAV, {Log("Bob", "Drill", 4)}));
        AppendGroup(f, Group("Cid", ModeWBV, {Log("Cid", "Dumper", 5), Log("Cid", "Dumper", 6)}));
        for (const char* name : {"Gate", "Pit"}) {
            SurveyLocation loc;
            loc.sName = QString::fromLatin1(name);
            for (int i = 1; i <= 3; ++i) {
                LocationReading r;
                r.iNo = static_cast<int16_t>(i);
                r.sInclude = QStringLiteral("Y");
                // The value equals the reading's number, so a reading out of place shows.
                r.sngValue = static_cast<float>(i);
                loc.aReadings.append(r);
            }
            f.aLocations.append(loc);
        }
        for (const char* name : {"Pump 1", "Pump 2"}) {
            OctaveSnapshot s;
            s.sName = QString::fromLatin1(name);
            f.aOctaves.append(s);
        }
        return f;
    }

    // Clicks a node as the user does.
    void click(const QString& key, int measurement = 1) {
        gWorkspace.gCurMeasurement = static_cast<int16_t>(measurement);
        tree->select(key);
        tm->NodeClick(key);
        // Written again so that the asked-for measurement holds whatever the selection and the
        // click did to it.
        gWorkspace.gCurMeasurement = static_cast<int16_t>(measurement);
    }
    void selectRows(int first, int last) {
        selFirst = first;
        selLast = last;
    }

    // Counts from 1, like the index addFolder returns.
    static Folder& folder(int i = 1) { return gWorkspace.gFolders.at(i); }
    // The folder in its data file form, so two states can be compared as one value.
    static QByteArray bytes(int i = 1) { return FormatDataFile(folder(i), false); }
    // In table order, with repeated names kept: employeeFolder gives Ann, Bob, Cid.
    static QStringList names(const Folder& f) {
        QStringList out;
        for (const auto& g : f.aGroups)
            out << g.sName;
        return out;
    }
};
