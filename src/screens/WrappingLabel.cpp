#include "screens/WrappingLabel.h"

#include <QSizePolicy>
#include <cmath>

WrappingLabel::WrappingLabel(QWidget *parent)
    : Label(parent)
{
    setNumberOfLines(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingLabel::heightForWidth(int width) const
{
    return int(std::ceil(measure(font(), width).height()));
}

QSize WrappingLabel::minimumSizeHint() const
{
    // Narrow enough to wrap: the layout gives the width, heightForWidth the height.
    return QSize(0, minimumHeight());
}
