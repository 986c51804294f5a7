#pragma once

#include <QString>

// Makes a folder refuse new files, even for root (immutable flag), for its lifetime.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only here (the test should skip).
    bool active() const { return active_; }

private:
    bool probeWritable() const;
    bool setImmutable(bool on) const;

    QString path_;
    bool immutable_ = false;
    bool active_ = false;
};
