#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <QStringList>
#include <functional>

class QPushButton;

// A row of titled segments of which one at most is selected: a click (or Space on the focused
// segment) selects it and runs the value-changed action; setting the selection from code runs
// nothing. Main thread only.
class SegmentedControl : public View
{
    Q_OBJECT
public:
    static constexpr int noSegment = -1;

    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int numberOfSegments() const { return int(segments_.size()); }
    QString titleForSegment(int index) const;
    int selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment selected.
    void setSelectedSegmentIndex(int index);
    // The segment's own widget, for tests and focus.
    QPushButton *segment(int index) const;
    void setValueChanged(std::function<void()> action) { valueChanged_ = std::move(action); }

private:
    void choose(int index);

    QList<QPushButton *> segments_;
    int selected_ = noSegment;
    std::function<void()> valueChanged_;
};
