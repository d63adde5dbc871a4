#pragma once
// The start-up splash window: borderless, centred, showing the splash picture.

#include <QWidget>

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
