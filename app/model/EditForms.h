#pragma once
// The small modal forms of the editing commands, behind an interface so that the commands
// stay widget-free: the program installs the Qt forms (model/ui), tests a scripted stand-in.

#include <QString>
#include <optional>

// What frmLogDetails shows and returns.
struct LogDetails {
    QString sRecord, sEmployee, sTool, sLocation;
    bool bRecord = true, bEmployee = true, bTool = true, bLocation = true; // box enabled
};

class EditForms {
public:
    virtual ~EditForms() = default;
    // frmExposure with the time shown as "hh:mm"; the typed text on OK, nullopt on Cancel.
    virtual std::optional<QString> exposureTime(int hours, int minutes) = 0;
    // frmLogDetails; the four texts on OK, nullopt on Cancel.
    virtual std::optional<LogDetails> logDetails(const LogDetails& shown) = 0;
    // frmToolImage with a picture the caller has checked can be read.
    virtual void showPicture(const QString& path) = 0;
};

// The installed forms; without any, every form answers Cancel.
EditForms& editForms();
void setEditForms(EditForms* forms);

// The time typed into frmExposure ("##:##"): the hours before the colon and the minutes
// after it (two places each), blanks and non-digits skipped so that missing digits count
// as 0; minutes of 60 and more are carried into the hours.
void ExposureFromText(const QString& text, int& hours, int& minutes);
