#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateSessionBus;

// The stand-in system prompter (tests/fixtures/prompter) as a child process on a private session
// bus, where the keyring asks it to show its unlock dialogs. Ended when this goes. Main thread only.
class FakePrompterProcess
{
public:
    // Never: takes the prompt and never shows it. Open: shows the dialog, which nobody answers.
    // Dismiss: shows the dialog, and the person cancels it.
    enum class Mode { Never, Open, Dismiss };
    static inline const QString Name = QStringLiteral("org.gnome.keyring.SystemPrompter");

    FakePrompterProcess(PrivateSessionBus &bus, Mode mode);
    ~FakePrompterProcess();
    FakePrompterProcess(const FakePrompterProcess &) = delete;
    FakePrompterProcess &operator=(const FakePrompterProcess &) = delete;

    // Starts it and waits until it owns the prompter's name (running the event loop meanwhile).
    bool start();
    // The calls the keyring made so far, in order ("BeginPrompting", "PerformPrompt password", ...).
    QStringList calls();
    // Ends it; returns once the bus has seen it go.
    void stop();

private:
    PrivateSessionBus &bus_;
    Mode mode_;
    QProcess *process_ = nullptr;
    QStringList lines_;
    QByteArray partial_;
};
