#include "support/FakePrompterProcess.h"

#include "support/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QTest>

namespace {
constexpr int StartTimeoutMs = 20000;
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
    process_ = bus_.startService(QStringLiteral(REELCAST_FAKE_PROMPTER),
                                 {QStringLiteral("--mode"),
                                  mode_ == Mode::Never ? QStringLiteral("never") : QStringLiteral("dismiss")});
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
    static_cast<void>(QTest::qWaitFor([bus] { return !bus || !bus->isServiceRegistered(Name).value(); }, StartTimeoutMs));
}
