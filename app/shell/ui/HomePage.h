#pragma once
// The home page of the right pane (LogoBox): five tiles that light up under the pointer
// and run their command when clicked.

#include "shell/HomeLayout.h"

#include <QWidget>

#include <optional>
#include <vector>

class QAction;

class HomeTileWidget : public QWidget {
    Q_OBJECT
public:
    HomeTileWidget(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent);
    // A tile whose highlighted picture is inactive (tag "*") never lights up or runs.
    void setInactive(bool inactive);
    bool isInactive() const { return property("tag").toString() == QLatin1String("*"); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString title_, subtitle_, icon_;
    bool highlighted_ = false;
};

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    HomeTileWidget* tile(HomeTile t) const { return tiles_[static_cast<size_t>(t)]; }
    // Runs the action when the tile is clicked.
    void bindTile(HomeTile t, QAction* action);
    // A tile an area adds under the five, running the action when clicked.
    HomeTileWidget* addTile(const QString& title, const QString& subtitle, const QString& icon,
                            QAction* action);
    // The window's layout places the tiles (twips, in page coordinates); the added ones
    // follow them.
    // paneHeight (twips): the added tiles' rows and the five share it, centred together.
    void placeTiles(const std::array<TwipsRect, 5>& rects, double paneHeight = 0);

protected:
    void mouseMoveEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::array<HomeTileWidget*, 5> tiles_{};
    std::vector<HomeTileWidget*> extras_;
    std::optional<std::array<TwipsRect, 5>> placed_; // the last layout's places
    double paneHeight_ = 0; // twips, as the window last placed the tiles
};
