#pragma once
// The download dialog: the log list with check boxes, the Select All / Clear All menus,
// Merge Folders and Combine Logs, OK and Cancel. It shows an AcquireDialogModel, which
// holds the list and the handlers' logic.

#include "instruments/AcquireDialogModel.h"

#include <QDialog>
#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmAcquireMain : public QDialog {
    Q_OBJECT
public:
    frmAcquireMain(AcquireDialogModel& model, QWidget* owner = nullptr);

    // Rebuilds the widgets from the model (columns, rows, ticks, label, menus).
    void refresh();
    void MarkLogHeader(const QString& key);

    QTreeWidget* listHeaders = nullptr;
    QLabel* lblInstrument = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkMergeFolders = nullptr;
    QCheckBox* chkCombineLogs = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuSelectMenu = nullptr;
    QMenu* mnuClearMenu = nullptr;
    std::array<QAction*, 5> mnuSelect{};
    std::array<QAction*, 5> mnuClear{};

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void mnuSelect_Click(int index);
    void mnuClear_Click(int index);
    void listHeaders_ColumnClick(int column);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override; // Escape

private:
    void readTicks();
    void applyWidths();
    int listWidthForTexts();

    AcquireDialogModel& model_;
    bool filling_ = false;
};
