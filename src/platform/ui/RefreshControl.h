#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QLabel;

// Pull to refresh on a scrolling view: dragging down past the top by more than the threshold, then
// letting go, starts a refresh; so do F5 and Ctrl+R while the view has the focus. While refreshing
// a line at the top says so, and no new refresh starts until endRefreshing(). Main thread only.
class RefreshControl final : public QObject
{
    Q_OBJECT
public:
    explicit RefreshControl(QAbstractScrollArea *view);
    ~RefreshControl() override;

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();

    static constexpr int threshold = 60;

signals:
    // The user asked for a refresh.
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void trigger();
    void showPull(int distance);

    QPointer<QAbstractScrollArea> view_;
    QLabel *label_;
    bool refreshing_ = false;
    bool pulling_ = false;
    QPoint pressPos_;
    int distance_ = 0;
};
