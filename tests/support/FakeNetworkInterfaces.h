#pragma once

#include "platform/NetworkInterfaces.h"

// A network interface list set by the test. Installs itself for its lifetime.
class FakeNetworkInterfaces final : public NetworkInterfaces
{
public:
    FakeNetworkInterfaces();
    ~FakeNetworkInterfaces() override;

    QList<NetworkInterfaceEntry> interfaces() const override { return list; }

    QList<NetworkInterfaceEntry> list;
};
