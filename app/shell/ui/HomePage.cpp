/*
 * Draws the home page and its tiles, and turns pointer movement and clicks into a lit tile and a
 * triggered action. Entering a tile lights it and puts out its siblings, while a move over the
 * page's background puts out all. A tile emits clicked only while lit, and bindTile or addTile
 * connects that signal to an action. Positions arrive through placeTiles, which remembers them so
 * that a tile added later can be fitted in.
 */
#include "shell/ui/HomePage.h"

#include "core/Twips.h"
#include "shell/WindowLayout.h"

#include <QAction>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HomeTileWidget::HomeTileWidget(const QString& title, const QString& subtitle, const QString& icon,
                               QWidget* parent)
    : QWidget(parent), title_(title), subtitle_(subtitle), icon_(icon) {
    setObjectName(QStringLiteral("img") + QString(title).remove(QLatin1Char(' ')));
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves arrive only while a button is held, and a plain hover could not
    // relight the tile.
    setMouseTracking(true);
    resize(TwipsToPixels(3300), TwipsToPixels(1755)); // until the window places it
}

void HomeTileWidget::setInactive(bool inactive) {
    // The property is the only record of this state; isInactive reads it back.
    setProperty("tag", inactive ? QStringLiteral("*") : QString());
    if (inactive)
        setHighlighted(false);
    setCursor(inactive ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void HomeTileWidget::setHighlighted(bool on) {
    // An inactive tile treats a request to light up as one to go dark, so callers need not check.
    // The early return spares a repaint on each mouse move.
    on = on && !isInactive();
    if (on == highlighted_)
        return;
    highlighted_ = on;
    update();
}

void HomeTileWidget::enterEvent(QEnterEvent*) {
    // Only one tile lights up at a time.
    if (auto* page = parentWidget())
        for (auto* t : page->findChildren<HomeTileWidget*>())
            t->setHighlighted(t == this);
}

void HomeTileWidget::mouseMoveEvent(QMouseEvent* e) {
    // Kept here: passed on, the move would reach the page, whose background darkens every tile.
    e->accept();
    // Covers a tile that went dark with the pointer still on it, for example one made active
    // again. The handler does not use its event, so null will do.
    if (!highlighted_)
        enterEvent(nullptr);
}

void HomeTileWidget::mouseReleaseEvent(QMouseEvent* e) {
    // The widget that was pressed also gets the release, even outside its edges, so dragging off
    // the tile before letting go cancels the click. Inactive tiles fail the highlighted_ test.
    if (e->button() == Qt::LeftButton && highlighted_ && rect().contains(e->position().toPoint()))
        emit clicked();
}

void HomeTileWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the border's outer half, 1 pixel with the 2-wide pen.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (highlighted_) {
        fill.setColorAt(0, QColor(0xfd, 0xf1, 0xe0));
        fill.setColorAt(1, QColor(0xf8, 0xd8, 0xad));
    } else {
        fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
        fill.setColorAt(1, QColor(0xe6, 0xec, 0xf4));
    }
    p.fillPath(path, fill);
    p.setPen(QPen(highlighted_ ? QColor(0xef, 0x8a, 0x1f) : QColor(0x9f, 0xb3, 0xcc), highlighted_ ? 2 : 1));
    p.drawPath(path);

    const int iconSize = 56;
    const QRect iconRect(16, (height() - iconSize) / 2, iconSize, iconSize);
    QIcon(QStringLiteral(":/tremora/toolbar/%1.svg").arg(icon_)).paint(&p, iconRect);

    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1d, 0x3d, 0x6e));
    // right() is the last pixel inside the icon, 16 + 56 - 1 = 71, so text starts at 85 and its
    // width of width() - 95 leaves 10 pixels on the right.
    const QRect textRect(iconRect.right() + 14, 20, width() - iconRect.right() - 24, height() - 40);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title_);
    QFont small = font();
    p.setFont(small);
    p.setPen(QColor(0x4a, 0x55, 0x63));
    p.drawText(textRect.adjusted(0, QFontMetrics(f).height() + 6, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               subtitle_);
}

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LogoBox"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    tiles_[TileDownload] = new HomeTileWidget(tr("Download"), tr("Read logs from a meter"), QStringLiteral("Acquire"), this);
    tiles_[TileOpenFile] = new HomeTileWidget(tr("Open File"), tr("Open a data file"), QStringLiteral("Open"), this);
    tiles_[TileSettings] = new HomeTileWidget(tr("Settings"), tr("Criteria, fields and display"), QStringLiteral("Settings"), this);
    tiles_[TileManual] = new HomeTileWidget(tr("Manual"), tr("The user manual"), QStringLiteral("Manual"), this);
    tiles_[TileProducts] = new HomeTileWidget(tr("Products"), tr("Instruments and accessories"), QStringLiteral("Products"), this);
}

void HomePage::bindTile(HomeTile t, QAction* action) {
    connect(tile(t), &HomeTileWidget::clicked, action, &QAction::trigger);
}

HomeTileWidget* HomePage::addTile(const QString& title, const QString& subtitle, const QString& icon,
                                  QAction* action) {
    auto* t = new HomeTileWidget(title, subtitle, icon, this);
    extras_.push_back(t);
    connect(t, &HomeTileWidget::clicked, action, &QAction::trigger);
    if (placed_) // before the window's first layout every tile keeps its own size
        placeTiles(*placed_);
    // A child added to a page already on screen stays hidden until shown.
    t->show();
    return t;
}

void HomePage::placeTiles(const std::array<TwipsRect, 5>& given, double paneHeight) {
    // Keeps the unshifted places, as the shift depends on the number of added tiles and is worked
    // out anew at each call. A height of 0 leaves the last one in force, which is what addTile
    // relies on.
    placed_ = given;
    if (paneHeight > 0)
        paneHeight_ = paneHeight;
    const std::array<TwipsRect, 5> rects = paneHeight_ > 0
                                               ? CentredWithExtraRows(given, static_cast<int>(extras_.size()), paneHeight_)
                                               : given;
    for (size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setGeometry(TwipsToPixelRect(rects[i]));
    // Built from the shifted rects, not from given, so the added rows move with the five.
    const std::vector<TwipsRect> extra = ExtraTileRects(rects, static_cast<int>(extras_.size()));
    for (size_t i = 0; i < extras_.size(); ++i)
        extras_[i]->setGeometry(TwipsToPixelRect(extra[i]));
}

void HomePage::mouseMoveEvent(QMouseEvent*) {
    // Over the page background no tile is lit.
    for (auto* t : findChildren<HomeTileWidget*>())
        t->setHighlighted(false);
}

void HomePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    bg.setColorAt(1, QColor(0xdc, 0xe5, 0xf0));
    p.fillRect(rect(), bg);
}
