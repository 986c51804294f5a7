#pragma once

#include "platform/Clock.h"

// A clock that only moves when told to. Installs itself as the current clock for its lifetime.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override { return now_; }
    qint64 monotonicMs() const override { return monotonicMs_; }

    void setNow(const QDateTime &now);
    void advance(qint64 ms);

private:
    QDateTime now_;
    qint64 monotonicMs_ = 0;
};
