#pragma once
// The download progress box: one line of text and Cancel. It keeps itself in front of
// the other windows while a download waits on its instrument.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* owner = nullptr);

    // A new text hides the count and its bar.
    void setProgressText(const QString& text);
    // The text followed by "current of total", and the bar at current of total.
    void setProgressCount(int current, int total);
    // Shows the box; the first show after an unload "loads" it, which clears the cancel flag.
    void showBox(bool centreOnScreen);
    void unloadBox();
    bool loaded() const { return loaded_; }

    QLabel* lblProgress = nullptr;
    QProgressBar* barProgress = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void cmdCancel_Click();

private:
    bool loaded_ = false;
    QString text_; // the phase's text, without its count
};
