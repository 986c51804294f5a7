/*
 * Gives IndexPath its text form for logs; a default path prints as "s:-1 r:-1".
 */
#include "platform/ui/IndexPath.h"

QString IndexPath::description() const
{
    return QStringLiteral("s:%1 r:%2").arg(section_).arg(row_);
}
