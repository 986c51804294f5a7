#pragma once

#include <QByteArray>
#include <QString>

namespace NSDataQS {

// The data as UTF-8 text; a null string when it is not valid UTF-8.
QString string(const QByteArray &data);

} // namespace NSDataQS
