#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Whatever the process writes to its standard error (file descriptor 2, libraries' own writes
// included) goes to a file while this lives, and to where it went before afterwards.
class StderrCapture final
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Standard error is being captured.
    bool isCapturing() const { return saved_ >= 0; }
    // Everything written so far.
    QByteArray text();

private:
    QTemporaryFile file_;
    int saved_ = -1;
};
