/*
 * Builds a row of checkable push buttons, one per title, laid edge to edge with no spacing. Each
 * button's click calls choose() with the index captured when the button was made. choose() sets
 * the selection and then runs the value-changed action. setSelectedSegmentIndex() on its own only
 * re-checks the buttons so that at most the selected one is checked.
 */
#include "platform/ui/SegmentedControl.h"

#include <QHBoxLayout>
#include <QPushButton>

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : View(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The platform's look: tinted outline, the selected segment filled with the tint.
    setStyleSheet(QStringLiteral("QPushButton { background: white; color: #007aff; border: 1px solid #007aff; "
                                 "padding: 5px 4px; }"
                                 "QPushButton:checked { background: #007aff; color: white; }"));
    for (const QString &title : titles) {
        auto *button = new QPushButton(title, this);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const int index = int(segments_.size());
        // The index is read before the append, so it matches the button's place in segments_.
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        layout->addWidget(button);
        segments_.append(button);
    }
}

QString SegmentedControl::titleForSegment(int index) const
{
    return index >= 0 && index < segments_.size() ? segments_.at(index)->text() : QString();
}

QPushButton *SegmentedControl::segment(int index) const
{
    return index >= 0 && index < segments_.size() ? segments_.at(index) : nullptr;
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Any out-of-range index, noSegment included, clears the selection and the loop unchecks every
    // button. Re-checking here also undoes Qt's own toggle, so clicking the selected segment
    // leaves it checked.
    selected_ = index >= 0 && index < segments_.size() ? index : noSegment;
    for (int i = 0; i < segments_.size(); ++i)
        segments_.at(i)->setChecked(i == selected_);
}

void SegmentedControl::choose(int index)
{
    setSelectedSegmentIndex(index);
    if (valueChanged_)
        valueChanged_();
}
