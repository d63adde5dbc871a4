#pragma once
// The about box: program name and version, the maker's address, telephone numbers and links
// (web, e-mail, help desk), each link opened by the desktop when clicked.

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // open receives what a clicked link opens (an address or "mailto:" address).
    explicit frmAbout(QWidget* owner, std::function<void(const QString&)> open);

    QLabel* lblApp = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* imgLogo = nullptr;
    std::array<QLabel*, 7> lblAddress{};
    std::array<QLabel*, 2> lblPhone{};
    std::array<QLabel*, 4> lblWeb{};
    QLabel* lblSupport = nullptr;
    QLabel* lblSupportPhone = nullptr;
    QPushButton* cmdOK = nullptr;

    // What clicking link i does.
    void clickLink(int i);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setCaptions();
    std::function<void(const QString&)> open_;
};
