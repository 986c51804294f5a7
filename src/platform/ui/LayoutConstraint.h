#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

// One constraint of the platform's auto layout, as Qt layouts carry it out (there is no
// constraint solver). Three kinds:
// - a size predicate on one view (width or height ==, >= or <= a constant at a priority): applied
//   to the view itself as its fixed, minimum or maximum size, or (below priority 750 for ==) as its
//   preferred size, so it holds in whatever layout the view sits;
// - a chain along one axis (views with gaps, optionally pinned to the container's edges),
//   placed by the container's ConstraintLayout;
// - a view centred on the container along one axis, also placed by the ConstraintLayout.
// Installed in a container (the view the platform adds it to); removing it undoes its effect.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint>
{
public:
    enum class Relation { Equal, GreaterOrEqual, LessOrEqual };
    enum class Kind { Size, Chain, Centre };

    static constexpr double required = 1000;
    static constexpr double defaultHigh = 750;
    static constexpr double defaultLow = 250;

    struct Element
    {
        QPointer<QWidget> view;
        double gapBefore = 0; // from the previous element, or the leading edge
    };

    static std::shared_ptr<LayoutConstraint> size(QWidget *view, Qt::Orientation axis, Relation relation,
                                                  double constant, double priority = required);
    // leadingGap / trailingGap < 0: not pinned to that edge.
    static std::shared_ptr<LayoutConstraint> chain(Qt::Orientation axis, const QList<Element> &elements,
                                                   double leadingGap, double trailingGap, double priority = required);
    static std::shared_ptr<LayoutConstraint> centre(QWidget *view, Qt::Orientation axis, double priority = required);

    Kind kind() const { return kind_; }
    Qt::Orientation axis() const { return axis_; }
    double priority() const { return priority_; }
    void setPriority(double priority) { priority_ = priority; }
    Relation relation() const { return relation_; }
    double constant() const { return constant_; }
    QWidget *firstView() const;
    const QList<Element> &elements() const { return elements_; }
    bool pinnedLeading() const { return leadingGap_ >= 0; }
    bool pinnedTrailing() const { return trailingGap_ >= 0; }
    double leadingGap() const { return leadingGap_; }
    double trailingGap() const { return trailingGap_; }

    // Adds it to the container (a chain or centre needs the container's ConstraintLayout, made
    // when the container has no layout yet; false when it has another kind). Removing it from a
    // former container first.
    bool install(QWidget *container);
    void remove();
    bool isActive() const { return container_ != nullptr; }
    QWidget *container() const { return container_; }

    // The constraints installed in a container, in the order added.
    static QList<std::shared_ptr<LayoutConstraint>> constraintsOf(const QWidget *container);
    static void removeAll(const QList<std::shared_ptr<LayoutConstraint>> &constraints);

private:
    LayoutConstraint() = default;
    // Size predicates: the view's sizes are worked out again from all of them on each change.
    void applySize();
    void undoSize();

    Kind kind_ = Kind::Size;
    Qt::Orientation axis_ = Qt::Horizontal;
    Relation relation_ = Relation::Equal;
    double constant_ = 0;
    double priority_ = required;
    QList<Element> elements_;
    double leadingGap_ = -1;
    double trailingGap_ = -1;
    QPointer<QWidget> container_;
};

using LayoutConstraintList = QList<std::shared_ptr<LayoutConstraint>>;
