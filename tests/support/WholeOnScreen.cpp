/*
 * Checks that a navigation bar and labels show in full, returning a text of faults that is empty
 * when nothing is wrong. barFaults checks the left item, title and right item against the bar's
 * bounds and against each other, then the plain title's width. labelFaults stops at the first
 * fault in order: missing, wrong text, empty, not shown, cut by its parent, too narrow, or too
 * small for its wrapped text.
 */
#include "support/WholeOnScreen.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <QFontMetricsF>
#include <QList>
#include <QPair>
#include <cmath>

namespace {
QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

int textWidth(Label *label, const QFont &font)
{
    // Width from the label's own measure with 0 as its second argument, rounded up to whole
    // pixels, so a width of 80.2 needs 81.
    return int(std::ceil(label->measure(font, 0).width()));
}
} // namespace

namespace WholeOnScreen {

QString barFaults(NavigationBar *bar)
{
    QString faults;
    QWidget *titleView = bar->topItem() ? bar->topItem()->titleView() : nullptr;
    // A custom title view on the top item takes the title's place; only without one is the title
    // label's text width checked.
    QWidget *title = titleView ? titleView : bar->titleLabel();
    const QList<QPair<QString, QWidget *>> items{{QStringLiteral("left item"), bar->leftWidget()},
                                                 {QStringLiteral("title"), title},
                                                 {QStringLiteral("right item"), bar->rightWidget()}};
    for (const auto &[name, item] : items) {
        if (item && item->isVisible() && !bar->rect().contains(item->geometry()))
            faults += QStringLiteral("%1 %2 is cut by the bar %3; ").arg(name, describe(item->geometry()), describe(bar->rect()));
    }
    // Each unordered pair is tested once: with three items that is left and title, left and right,
    // title and right.
    for (int i = 0; i < items.size(); ++i) {
        for (int j = i + 1; j < items.size(); ++j) {
            QWidget *a = items[i].second;
            QWidget *b = items[j].second;
            if (a && b && a->isVisible() && b->isVisible() && a->geometry().intersects(b->geometry()))
                faults += QStringLiteral("%1 %2 lies over %3 %4; ")
                              .arg(items[i].first, describe(a->geometry()), items[j].first, describe(b->geometry()));
        }
    }
    Label *label = bar->titleLabel();
    if (!titleView && label->width() < textWidth(label, label->font()))
        faults += QStringLiteral("title \"%1\" is %2 wide, its text needs %3; ")
                      .arg(label->text())
                      .arg(label->width())
                      .arg(textWidth(label, label->font()));
    return faults;
}

QString labelFaults(Label *label, const QString &expected)
{
    if (!label)
        return QStringLiteral("no label for \"%1\"").arg(expected);
    if (label->text() != expected)
        return QStringLiteral("reads \"%1\", not \"%2\"").arg(label->text(), expected);
    // Reached only when expected is empty too, since a mismatch has already returned.
    if (label->text().isEmpty())
        return QStringLiteral("is empty");
    if (!label->isVisible() || label->visibleRegion().isEmpty())
        return QStringLiteral("\"%1\" is not shown").arg(label->text());
    if (label->parentWidget() && !label->parentWidget()->rect().contains(label->geometry()))
        return QStringLiteral("\"%1\" %2 is cut by its parent %3")
            .arg(label->text(), describe(label->geometry()), describe(label->parentWidget()->rect()));
    const QFont font = label->displayedFont();
    // A one-line label only needs its width to fit the measured text; its height is not checked
    // here.
    if (label->numberOfLines() == 1) {
        const int needed = textWidth(label, font);
        if (label->width() < needed)
            return QStringLiteral("\"%1\" is %2 wide, its text needs %3").arg(label->text()).arg(label->width()).arg(needed);
        return {};
    }
    // Wrapped at the label's width: no word wider than the label, every line within its height
    // and its line limit.
    const QFontMetricsF metrics(font);
    const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, label->width(), 1e6), Qt::TextWordWrap, label->text());
    // The line count is the wrapped height over line spacing, rounded: a 50-pixel block at 16.5
    // spacing is 3 lines. A line limit of 0 or less is not checked.
    const int lines = int(std::lround(wrapped.height() / metrics.lineSpacing()));
    // Half a pixel of slack absorbs fractional font metrics.
    if (wrapped.width() > label->width() + 0.5 || wrapped.height() > label->height() + 0.5
        || (label->numberOfLines() > 0 && lines > label->numberOfLines()))
        return QStringLiteral("\"%1\" is %2x%3 for %4 lines, its text needs %5x%6 in %7 lines")
            .arg(label->text())
            .arg(label->width())
            .arg(label->height())
            .arg(label->numberOfLines())
            .arg(std::ceil(wrapped.width()))
            .arg(std::ceil(wrapped.height()))
            .arg(lines);
    return {};
}

} // namespace WholeOnScreen
