#pragma once

#include "platform/NetworkInterfaces.h"

// The system's interfaces, read from QNetworkInterface on every call.
class SystemNetworkInterfaces final : public NetworkInterfaces
{
public:
    QList<NetworkInterfaceEntry> interfaces() const override;
};
