#pragma once
// The small modal forms of the editing commands, and the EditForms that shows them.
// Each form is made once and hidden after OK or Cancel; the caller sets the public
// properties before every showing.

#include "model/EditForms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollArea;

class frmExposure : public QDialog {
    Q_OBJECT
public:
    explicit frmExposure(QWidget* parent = nullptr);
    int iHours = 0;
    int iMins = 0;
    bool bUpdated = false;
    QLineEdit* maskTime = nullptr; // "##:##"
    // Shows the time and clears bUpdated, then runs modally.
    int exec() override;
    void accept() override;
};

class frmLogDetails : public QDialog {
    Q_OBJECT
public:
    explicit frmLogDetails(QWidget* parent = nullptr);
    LogDetails details; // sRecord..sLocation and the four enabled flags
    bool bUpdated = false;
    QLineEdit* txtRecord = nullptr;
    QLineEdit* txtEmployee = nullptr;
    QLineEdit* txtTool = nullptr;
    QLineEdit* txtLocation = nullptr;
    int exec() override;
    void accept() override;
};

class frmToolImage : public QDialog {
    Q_OBJECT
public:
    explicit frmToolImage(QWidget* parent = nullptr);
    // Loads the picture and sizes the form to it (within the screen); false when the file
    // cannot be read.
    bool SetPicture(const QString& path);
    QLabel* picture = nullptr;

private:
    QScrollArea* scroll_ = nullptr;
};

// EditForms over the three forms above, parented to the main window.
class QtEditForms : public QObject, public EditForms {
public:
    // Installs itself as the program's forms until it is destroyed with its parent.
    explicit QtEditForms(QWidget* parent);
    ~QtEditForms() override;
    std::optional<QString> exposureTime(int hours, int minutes) override;
    std::optional<LogDetails> logDetails(const LogDetails& shown) override;
    void showPicture(const QString& path) override;

    frmExposure* exposure;
    frmLogDetails* log;
    frmToolImage* image;
};
