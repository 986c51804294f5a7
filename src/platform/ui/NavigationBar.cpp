/*
 * Draws a bar for the top of a stack of navigation items: a left item or a generated back button,
 * a right item, and a title label or a custom title view. Any change to the stack, and an item's
 * changed signal or its deletion, rebuild the child widgets. layoutContent then places them,
 * shortening the back button's text before it squeezes the title. Painting uses the background
 * image when one is set, else a bar-style or tint fill, with a hairline along the bottom.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <QPainter>
#include <limits>

namespace {
// Gap in points at both ends of the bar and between the items and the title.
constexpr int sideMargin = 8;
// Prefix of every generated back button title.
const QString chevron = QStringLiteral("‹");
} // namespace

NavigationBar::NavigationBar(QWidget *parent)
    : View(parent)
    , title_(new Label(this))
{
    title_->setFont(Fonts::boldSystemFont(17));
    title_->setTextAlignment(Qt::AlignHCenter);
    title_->setTextColor(titleColour_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The shared appearance is read once, here, so a later change to it affects only bars made
    // afterwards.
    background_ = appearance().backgroundImage;
    if (appearance().tintColor.isValid())
        setTintColor(appearance().tintColor);
}

NavigationBar::Appearance &NavigationBar::appearance()
{
    // One instance for the whole program, made on first use and returned by reference so callers
    // can change it.
    static Appearance defaults;
    return defaults;
}

// Leaves out null entries, so callers see only the items that are still there.
QList<NavigationItem *> NavigationBar::items() const
{
    QList<NavigationItem *> list;
    for (const auto &item : items_) {
        if (item)
            list.append(item);
    }
    return list;
}

// Replaces the stack: disconnects the old items, then connects each new one so that a change to
// it, or its deletion, rebuilds the bar.
void NavigationBar::setItems(const QList<NavigationItem *> &items)
{
    for (const auto &item : items_) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    items_.clear();
    for (NavigationItem *item : items) {
        items_.append(item);
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
        // Queued, so the rebuild runs on a later turn, after the destruction has finished.
        connect(item, &QObject::destroyed, this, &NavigationBar::rebuild, Qt::QueuedConnection);
    }
    rebuild();
}

// Push and pop both go through setItems, so the connections are redone and the bar is rebuilt;
// popping an empty stack only rebuilds.
void NavigationBar::pushItem(NavigationItem *item)
{
    QList<NavigationItem *> list = items();
    list.append(item);
    setItems(list);
}

void NavigationBar::popItem()
{
    QList<NavigationItem *> list = items();
    if (!list.isEmpty())
        list.removeLast();
    setItems(list);
}

NavigationItem *NavigationBar::topItem() const
{
    const QList<NavigationItem *> list = items();
    return list.isEmpty() ? nullptr : list.last();
}

NavigationItem *NavigationBar::backItem() const
{
    const QList<NavigationItem *> list = items();
    // The item just below the top; null with fewer than two items.
    return list.size() < 2 ? nullptr : list.at(list.size() - 2);
}

// Chooses the back title from the item below: its back button item's title, else its own title,
// else "Back"; an empty string when there is no item below.
QString NavigationBar::backTitle() const
{
    const NavigationItem *below = backItem();
    if (!below)
        return QString();
    if (below->backBarButtonItem() && !below->backBarButtonItem()->title().isEmpty())
        return below->backBarButtonItem()->title();
    if (!below->title().isEmpty())
        return below->title();
    return QStringLiteral("Back");
}

void NavigationBar::setTitleColor(const QColor &colour)
{
    // Records that the colour was chosen, so a later setBarStyle no longer replaces it.
    titleColourSet_ = true;
    titleColour_ = colour;
    title_->setTextColor(colour);
}

void NavigationBar::setBarStyle(int style)
{
    barStyle_ = style;
    if (!titleColourSet_) {
        // Style 1 gives a white title, matching the near-black fill paintEvent uses for it; any
        // other style gives black.
        titleColour_ = style == 1 ? QColor(Qt::white) : QColor(Qt::black);
        title_->setTextColor(titleColour_);
    }
    update();
}

void NavigationBar::setBackgroundImage(const Image &image)
{
    background_ = image;
    update();
}

QFont NavigationBar::titleFont() const
{
    return title_->font();
}

void NavigationBar::setTitleFont(const QFont &font)
{
    title_->setFont(font);
    layoutContent();
}

void NavigationBar::setBarTintColor(const QColor &colour)
{
    barTint_ = colour;
    update();
}

void NavigationBar::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    update();
}

void NavigationBar::rebuild()
{
    // Tears down the previous widgets: generated BarItemButtons are deleted later, while custom
    // views are only hidden, never deleted here.
    for (QWidget *w : {left_.data(), right_.data()}) {
        if (!w)
            continue;
        // Hidden at once: a button deleted later would still be drawn until then.
        w->hide();
        if (qobject_cast<BarItemButton *>(w))
            w->deleteLater();
    }
    left_ = nullptr;
    right_ = nullptr;
    backButtonItem_ = nullptr;
    if (titleView_)
        titleView_->hide();
    titleView_ = nullptr;

    // Widget for a bar button item: its custom view reparented into the bar, a new BarItemButton
    // for the Button kind, and null for no item or any other kind.
    auto widgetFor = [this](BarButtonItem *item) -> QWidget * {
        if (!item)
            return nullptr;
        if (item->kind() == BarButtonItem::Kind::CustomView) {
            QWidget *view = item->customView();
            if (view) {
                view->setParent(this);
                view->show();
            }
            return view;
        }
        if (item->kind() != BarButtonItem::Kind::Button)
            return nullptr;
        auto *button = new BarItemButton(item, this);
        button->show();
        return button;
    };

    NavigationItem *top = topItem();
    if (top) {
        left_ = widgetFor(top->leftBarButtonItem());
        // A back button is generated only when the top item has no left widget, an item lies below
        // it and the top does not hide it; pressing it calls backAction_ if one is set.
        if (!left_ && backItem() && !top->hidesBackButton()) {
            auto *back = new BarButtonItem(chevron + QLatin1Char(' ') + backTitle(), BarButtonItem::Style::Plain, this,
                                           [this] {
                                               if (backAction_)
                                                   backAction_();
                                           });
            auto *button = new BarItemButton(back, this);
            back->setParent(button); // the back item lives as long as its button
            button->show();
            left_ = button;
            backButtonItem_ = back;
        }
        right_ = widgetFor(top->rightBarButtonItem());
        if (top->titleView()) {
            titleView_ = top->titleView();
            titleView_->setParent(this);
            titleView_->show();
        }
        title_->setText(top->title());
    } else {
        title_->setText(QString());
    }
    // The label is hidden whenever a title view replaces it, though it keeps its text.
    title_->setVisible(!titleView_);
    layoutContent();
    update();
}

QSize NavigationBar::itemSize(QWidget *item) const
{
    // What the item asks for within its own limits, never taller than the bar.
    QSize size = item->sizeHint();
    // An invalid hint falls back to the current size; the width is then floored at 0 and the
    // height clamped to the bar, so a hint 60 tall in a 44-point bar gives 44.
    if (!size.isValid())
        size = item->size();
    size = size.expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
    return QSize(qMax(0, size.width()), qBound(0, size.height(), height()));
}

// A title view's wanted width is its own positive width, else int max when it stretches
// horizontally, else its current width. Int max makes the title take all the free room and skips
// the back title shortening.
int NavigationBar::titleWidthWanted() const
{
    if (!titleView_)
        return title_->sizeHint().width();
    const int own = itemSize(titleView_).width();
    if (own > 0)
        return own;
    const auto *view = qobject_cast<const View *>(titleView_.data());
    if (view && (view->autoresizingMask() & View::FlexibleWidth))
        return std::numeric_limits<int>::max();
    return titleView_->width();
}

void NavigationBar::layoutContent()
{
    const int wanted = titleWidthWanted();
    // Width left for the title after both margins and each present item plus its gap: with a width
    // of 375, a left item of 80 and no right item, 375 - 16 - 88 = 271.
    const auto roomBetween = [this](int leftWidth, int rightWidth) {
        return width() - 2 * sideMargin - (leftWidth > 0 ? leftWidth + sideMargin : 0)
               - (rightWidth > 0 ? rightWidth + sideMargin : 0);
    };
    const int rightWanted = right_ ? itemSize(right_).width() : 0;
    // Skipped when the title wants unlimited width, since no back title could leave room for it.
    if (backButtonItem_ && wanted < std::numeric_limits<int>::max()) {
        // The back button gives way to the title first: its screen's name, then "Back", then the
        // chevron alone.
        QStringList titles{chevron + QLatin1Char(' ') + backTitle(), chevron + QStringLiteral(" Back"), chevron};
        // Collapses the list when the item's back title is already "Back", so the same title is
        // not tried twice.
        titles.removeDuplicates();
        // Tries the titles from longest to shortest and stops at the first that leaves room; when
        // none does, the bare chevron stays.
        for (const QString &title : titles) {
            if (backButtonItem_->title() != title)
                backButtonItem_->setTitle(title);
            if (roomBetween(itemSize(left_).width(), rightWanted) >= wanted)
                break;
        }
    }

    // The left item is placed first, then the right, each cut to the space still free, so the left
    // item wins when both cannot fit.
    int leftEdge = sideMargin;
    int rightEdge = width() - sideMargin;
    if (left_) {
        const QSize s = itemSize(left_);
        const int w = qMin(s.width(), qMax(0, rightEdge - leftEdge));
        left_->setGeometry(leftEdge, (height() - s.height()) / 2, w, s.height());
        leftEdge += w + sideMargin;
    }
    if (right_) {
        const QSize s = itemSize(right_);
        const int w = qMin(s.width(), qMax(0, rightEdge - leftEdge));
        right_->setGeometry(rightEdge - w, (height() - s.height()) / 2, w, s.height());
        rightEdge -= w + sideMargin;
    }
    // The title is centred on the bar when it can be, else in the room between the items.
    const int room = qMax(0, rightEdge - leftEdge);
    QWidget *centre = titleView_ ? titleView_.data() : static_cast<QWidget *>(title_);
    const int w = qMin(room, wanted);
    // Centred on the whole bar, then clamped into the free room. In a 375-point bar with w 100,
    // leftEdge 96 and rightEdge 367, x = 137 stays; with leftEdge 200 it moves to 200.
    int x = (width() - w) / 2;
    x = qBound(leftEdge, x, qMax(leftEdge, rightEdge - w));
    // A title view keeps its own height; the label spans the whole bar.
    const int h = titleView_ ? itemSize(titleView_).height() : height();
    centre->setGeometry(x, (height() - h) / 2, w, h);
}

QSize NavigationBar::intrinsicContentSize() const
{
    // No preferred width (-1) and a height of 44 points, which suits the fixed vertical size
    // policy.
    return QSize(-1, 44);
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    layoutContent();
}

void NavigationBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!background_.isNull()) {
        background_.draw(painter, rect());
    } else {
        // Style 1 fills near-black whatever the tint; a translucent bar's fill is drawn 94 %
        // opaque.
        QColor fill = barStyle_ == 1 ? QColor(20, 20, 20) : barTint_;
        if (translucent_)
            fill.setAlphaF(0.94f);
        painter.fillRect(rect(), fill);
    }
    // The bottom hairline is drawn over either background.
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // Ended before the base class paints, so View's own painting does not begin while this painter
    // is still active on the widget.
    painter.end();
    View::paintEvent(event);
}
