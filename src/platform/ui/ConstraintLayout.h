#pragma once

#include <QLayout>

// The layout that carries out the chain and centring constraints installed in its widget (see
// LayoutConstraint). Each axis is placed on its own:
// - a chain pinned to both edges at priority 250 or more fills the length: views start at their
//   preferred sizes, then the room left over (or missing) is shared by the views that may grow
//   (or shrink) in that direction, within their minimum and maximum sizes;
// - a weaker chain, or one pinned to one edge, packs its views at their preferred sizes from that
//   edge (from the leading one when both); an unpinned chain keeps its first view where it is;
// - a centred view gets its preferred size in the middle;
// - a view named by no chain or centring on an axis keeps its geometry on that axis.
class ConstraintLayout : public QLayout
{
    Q_OBJECT
public:
    explicit ConstraintLayout(QWidget *parent);

    // The container's constraint layout, made when it has no layout; null when it has another.
    static ConstraintLayout *of(QWidget *container);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QSize extent(bool minimum) const;
};
