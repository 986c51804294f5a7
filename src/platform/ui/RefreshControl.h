#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QColor;
class QLabel;

// Pull to refresh on a scrolling view: dragging down past the top by more than the threshold, then
// letting go, starts a refresh, whether the drag starts on the viewport or on a row lying in it (a
// drag that goes sideways first is no pull);
// so do F5 and Ctrl+R while the view has the focus. While refreshing a line at the top says so,
// and no new refresh starts until endRefreshing(); a table moves down to make room for that line.
// Main thread only.
class RefreshControl final : public QObject
{
    Q_OBJECT
public:
    explicit RefreshControl(QAbstractScrollArea *view);
    ~RefreshControl() override;

    bool isRefreshing() const { return refreshing_; }
    // The colour of the line's text (the view's own text colour until set).
    void setTintColor(const QColor &colour);
    void beginRefreshing();
    void endRefreshing();
    // What a pull or a key does: shows the refreshing line and asks for a refresh, unless one runs.
    void trigger();

    static constexpr int threshold = 60;
    // How far a drag goes before its direction is known: below a sideways pan's own slop, so a
    // pull is known before a drawer would take the drag.
    static constexpr int directionSlop = 5;

signals:
    // The user asked for a refresh.
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPull(int distance);
    int lineHeight() const;
    void showLine(int height);
    void hideLine();
    void watchChild(QObject *child);

    QPointer<QAbstractScrollArea> view_;
    QLabel *label_;
    bool refreshing_ = false;
    bool pulling_ = false;
    // The drag went down (a pull) rather than sideways.
    bool directionKnown_ = false;
    QPoint pressPos_;
    int distance_ = 0;
};
