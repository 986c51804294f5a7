#pragma once

#include <QTemporaryDir>

// Points REELCAST_DATA_DIR (and REELCAST_CLOUD_DIR) at a fresh temporary folder for its lifetime.
class TempDataRoot
{
public:
    TempDataRoot();
    ~TempDataRoot();
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldData_, oldCloud_;
};
