/*
 * Starts the prompter fixture through the private bus in the chosen mode and waits for its bus
 * name. calls() gathers its stdout lines. stop(), also run by the destructor, reads what is left,
 * ends the process and waits for the name to be released; a second stop() does nothing.
 */
#include "support/FakePrompterProcess.h"

#include "support/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QTest>

namespace {
constexpr int StartTimeoutMs = 20000;

QString argument(FakePrompterProcess::Mode mode)
{
    switch (mode) {
    case FakePrompterProcess::Mode::Never:
        return QStringLiteral("never");
    case FakePrompterProcess::Mode::Open:
        return QStringLiteral("open");
    case FakePrompterProcess::Mode::Dismiss:
        break;
    }
    // Dismiss, and any value outside the three, ends up here.
    return QStringLiteral("dismiss");
}
} // namespace

FakePrompterProcess::FakePrompterProcess(PrivateSessionBus &bus, Mode mode)
    : bus_(bus)
    , mode_(mode)
{
}

FakePrompterProcess::~FakePrompterProcess()
{
    stop();
}

bool FakePrompterProcess::start()
{
    process_ = bus_.startService(QStringLiteral(REELCAST_FAKE_PROMPTER), {QStringLiteral("--mode"), argument(mode_)});
    return process_ && bus_.waitForName(Name, process_);
}

QStringList FakePrompterProcess::calls()
{
    if (process_) {
        partial_ += process_->readAllStandardOutput();
        for (qsizetype end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
            lines_ << QString::fromUtf8(partial_.left(end));
            partial_.remove(0, end + 1);
        }
    }
    QStringList calls = lines_;
    calls.removeAll(QStringLiteral("ready"));
    return calls;
}

void FakePrompterProcess::stop()
{
    if (!process_)
        return;
    calls(); // what it said before it went
    bus_.stop(process_);
    process_ = nullptr;
    QDBusConnectionInterface *bus = bus_.connection().interface();
    // Without a bus interface the wait ends at once; otherwise it lasts until the name is gone or
    // 20 s pass.
    static_cast<void>(QTest::qWaitFor([bus] { return !bus || !bus->isServiceRegistered(Name).value(); }, StartTimeoutMs));
}
