/*
 * Only attaches the root interface to its parent object.
 */
#include "player/MprisRootAdaptor.h"

MprisRootAdaptor::MprisRootAdaptor(QObject *parent)
    : QDBusAbstractAdaptor(parent)
{
}
