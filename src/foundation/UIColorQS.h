#pragma once

#include <QColor>
#include <QString>

namespace UIColorQS {

// "r\tg\tb" in percent, as the colour meter copies it; opaque. Invalid when fewer than three
// pieces are given. Values are clamped to 0..100 %.
QColor colorWithDigitalColorMeterString(const QString &text);

} // namespace UIColorQS
