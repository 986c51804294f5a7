#pragma once

#include <QMap>
#include <QString>

// Extra header names and values a response carries; later values replace earlier ones of the
// same name.
using HTTPHeaderMap = QMap<QString, QString>;

// A response that carries extra headers of its own choosing.
class QS_HTTPHeaders
{
public:
    virtual ~QS_HTTPHeaders() = default;
    virtual void qsAddHeaders(const HTTPHeaderMap &headers) = 0;
};
