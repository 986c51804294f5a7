/*
 * Redirects descriptor 2 to a temporary file with dup2, keeping the old descriptor in saved_ to
 * restore on destruction.
 */
#include "support/StderrCapture.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    if (!file_.open())
        return;
    std::fflush(stderr);
    saved_ = ::dup(2);
    // If the redirect fails, saved_ goes back to -1, so nothing is captured and the destructor
    // does nothing.
    if (saved_ >= 0 && ::dup2(file_.handle(), 2) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
}

StderrCapture::~StderrCapture()
{
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
}

QByteArray StderrCapture::text()
{
    std::fflush(stderr);
    QFile written(file_.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}
