#pragma once
// Test helper: two realistic folders loaded into the folder table and the tree, as the
// file reader would leave them (branch built, folder appended, branch filled).

#include "Builders.h"

#include "core/AppState.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"

namespace demo {

inline Measurement Log(const QString& employee, const QString& tool, int day, int hour, double x) {
    Measurement m;
    m.sInstrument = "Quivra HVM";
    m.sEmployee = employee;
    m.sTool = tool;
    m.sRecord = tool + " check";
    m.sLocation = "Workshop";
    m.iIntegration = 2;
    m.iStartDay = static_cast<int16_t>(day);
    m.iStartMonth = 3;
    m.iStartYear = 11;
    m.iStartHour = static_cast<int16_t>(hour);
    m.iDurMinutes = 15;
    m.dX = x;
    m.dY = x * 0.8;
    m.dZ = x * 1.2;
    m.sInclude = "Y";
    return m;
}

using build::Group;

inline int AddFolder(Folder f, bool fromFile) {
    TreeManager& tm = *gApp.gTreeManager;
    f.iNodeNo = tm.CreateFolderBranch(fromFile, f.sName, f.sGroupBy);
    const int index = AppendFolder(std::move(f));
    tm.FillFolderBranch(index, false, {});
    UpdateCommandState();
    return index;
}

// A saved survey file grouped by employee (with locations and snapshots) and a download
// grouped by tool.
inline void LoadDemoFolders() {
    Folder survey;
    survey.sName = "Foundry survey";
    survey.sGroupBy = "Employee";
    survey.sFileName = "/home/user/Tremora/foundry.cd5";
    survey.bSaved = true;
    AppendGroup(survey, Group("A. Fletcher", ModeHAV,
                              {Log("A. Fletcher", "Grinder", 1, 8, 4.2),
                               Log("A. Fletcher", "Chipping hammer", 1, 10, 9.1)}));
    AppendGroup(survey, Group("B. Osei", ModeHAV, {Log("B. Osei", "Grinder", 2, 9, 3.7)}));
    AppendGroup(survey, Group("C. Marsh", ModeWBV, {Log("C. Marsh", "Forklift", 2, 13, 0.6)}));
    for (const char* name : {"Furnace platform", "Sand plant"}) {
        SurveyLocation loc;
        loc.sName = name;
        // A location without readings would ask whether to delete it when clicked.
        LocationReading r;
        r.iNo = 1;
        r.sngValue = 1.5f;
        r.sQuantity = "ACC";
        r.sInclude = "Y";
        loc.aReadings.append(r);
        survey.aLocations.append(loc);
    }
    OctaveSnapshot snap;
    snap.sName = "Fan bearing";
    survey.aOctaves.append(snap);
    AddFolder(survey, true);

    Folder download;
    download.sName = "Quivra 03/02/11 09:05:07";
    download.sGroupBy = "Tool";
    AppendGroup(download, Group("Pump P-101", ModeSingle, {Log("", "Pump P-101", 3, 9, 2.1)}));
    AppendGroup(download, Group("Breaker", ModeHAV, {Log("D. Reyes", "Breaker", 3, 11, 12.5)}));
    AddFolder(download, false);
}

} // namespace demo
