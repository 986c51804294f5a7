#include "foundation/UIColorQS.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace UIColorQS {

namespace {
// The leading number of a piece, as the platform's floatValue reads it; 0 when none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

float component(const QString &percent)
{
    return float(std::clamp(leadingNumber(percent) * 0.01, 0.0, 1.0));
}
} // namespace

QColor colorWithDigitalColorMeterString(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('\t'));
    if (pieces.size() < 3)
        return {};
    return QColor::fromRgbF(component(pieces.at(0)), component(pieces.at(1)), component(pieces.at(2)), 1.0f);
}

} // namespace UIColorQS
