#pragma once

#include "platform/AddressBook.h"
#include "platform/Logger.h"

#include <QObject>
#include <QString>

// The desktop's address book through Evolution Data Server. The questions go to a reader program
// of ours ("reelcast-address-book", built on libebook), one run per question: libebook brings
// libsoup 3 with it, and the player's HTTP source needs libsoup 2.4, which cannot share a process
// with it. The reader talks to the session bus the application sees; its answer is parsed as
// outside input. A reader that does not answer within the guard time is stopped and the question
// answered "unavailable". Main thread only.
class EdsAddressBook final : public QObject, public AddressBook
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ProgramName = QStringLiteral("reelcast-address-book");
    // Overrides where the application looks for the reader.
    static inline const QString ProgramVariable = QStringLiteral("REELCAST_ADDRESS_BOOK_PROGRAM");
    // Guards against a reader that hangs; a slow network address book may take a while.
    static constexpr qint64 ProbeGuardMs = 30000;
    static constexpr qint64 ReadGuardMs = 60000;
    // More output than any address book gives is no answer.
    static constexpr qint64 MaxAnswerBytes = 32 * 1024 * 1024;

    explicit EdsAddressBook(const QString &program, QObject *parent = nullptr);
    ~EdsAddressBook() override;

    // The reader's path: the variable above, else next to the application, else where the
    // application is installed; empty when none is there.
    static QString defaultProgram();

    void probe(Handler handler) override;
    void readPeople(Handler handler) override;

private:
    void run(const QString &mode, qint64 guardMs, Handler handler);

    QString program_;
};
