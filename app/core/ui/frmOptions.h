#pragma once
// The settings dialog: grouping key, company and logo, working folders, the field lists of
// the result tables, the chart line width and the exposure criteria. It works on copies
// (OptionsEditor) and writes the preferences only on OK; the store is written at exit.

#include "core/OptionsEditor.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;

class QTimeEdit;

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* owner = nullptr);

    QTabWidget* tabs = nullptr;
    QComboBox* cbGroupBy = nullptr;
    QLineEdit* txtCompany = nullptr;
    QLineEdit* txtLogo = nullptr;
    QPushButton* cmdBrowse1 = nullptr;
    QLineEdit* txtDataDir = nullptr;
    QLineEdit* txtImageDir = nullptr;
    QPushButton* cmdBrowse2 = nullptr;
    QGroupBox* frameComm = nullptr;
    QComboBox* cbSerial = nullptr;
    QTimeEdit* tmDayStart = nullptr; // when a working day starts (the exposure lists)
    QComboBox* cbMode = nullptr;
    QComboBox* cbFormat = nullptr;
    QListWidget* listAvailable = nullptr;
    QListWidget* listCurrent = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdMoveUp = nullptr;
    QPushButton* cmdMoveDown = nullptr;
    QCheckBox* chkVS = nullptr;
    QSlider* sliderWidth = nullptr;
    QComboBox* cbDisplayUnits = nullptr;
    QComboBox* cbdBReferenceValue = nullptr;
    QGroupBox* frameWbv = nullptr;
    QGroupBox* frameCustom = nullptr;
    std::array<QLineEdit*, kCriteriaBoxCount> txtCriteria{};
    QComboBox* cbDecisionRule = nullptr;
    std::array<QDoubleSpinBox*, kUncertaintyCount> txtUncertainty{}; // percent, as gUncertainty
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    const OptionsEditor& editor() const { return editor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildGeneral();
    QWidget* buildFields();
    QWidget* buildDisplay();
    QWidget* buildCriteria();
    QGroupBox* buildUncertainty(QWidget* page);
    void loadValues();
    void showBoxes();          // list boxes from the editor
    void readSelections();     // list box selections into the editor
    void runEditor(QString (OptionsEditor::*op)());
    void chooseLists();
    void showCriteria();
    void criterionEdited(int box);
    bool criteriaAccepted(); // false after saying which criterion OK cannot keep
    void browseLogo();
    void browseFolder();
    void pressOK();

    OptionsEditor editor_;
    QString lastFolderBox_; // "Image" or "Data": the folder box that had the focus last
};

// Opens the settings dialog modally over owner; true when OK closed it.
bool ShowOptionsDialog(QWidget* owner);
