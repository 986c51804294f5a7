#pragma once

#include "foundation/ClassyTable.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/QSOrderedMutableDictionary.h"
#include "platform/ui/Button.h"
#include "screens/shell/QSCanPresentModally.h"
#include "screens/shell/QSRotatingVC.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>

class StreamMovie;

// Plays an internet stream by its address, and replays, renames, re-addresses or forgets the
// streams played before (the movie controller's synced history). Presented modally in a stack of
// its own. Only addresses of the network stream schemes incoming addresses may have are played;
// a password in an address is never shown or logged. One per process. Main thread only.
class NetworkLinkController : public QSRotatingVC, public QSCanPresentModally
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString PreviousStreamsTitle = QStringLiteral("Previous streams");
    static inline const QString DebugStreamsTitle = QStringLiteral("Debug streams");
    static inline const QString DebuggingKey = QStringLiteral("QSDebugging");
    static constexpr int margin = 10;
    static constexpr int fieldHeight = 50;
    static constexpr int rowHeight = 54;

    static NetworkLinkController &sharedInstance();
    static void resetForTesting();

    ClassyTable *table() const { return table_; }
    QSInsetTextField *URLField() const { return urlField_; }
    QSInsetTextField *nameField() const { return nameField_; }
    Button *playButton() const { return playButton_; }

    // Section title → list of streams (QList<std::shared_ptr<StreamMovie>> in a QVariant).
    QSOrderedMutableDictionary streams() const;
    QList<std::shared_ptr<StreamMovie>> streamsInSection(const QString &title) const;
    void initialiseStructure();
    // The address field's text as a stream address; invalid when the text is not one.
    static QUrl streamUrlFromText(const QString &text);
    // The address as shown and logged: without its password.
    static QString displayString(const QUrl &url);

    void playStreamFromTextField();
    void playStream(const std::shared_ptr<StreamMovie> &stream);
    void editStream(const std::shared_ptr<StreamMovie> &stream);
    void editStreamName(const std::shared_ptr<StreamMovie> &stream);
    void editStreamAddress(const std::shared_ptr<StreamMovie> &stream);
    void done();
    void setEditing(bool editing, bool animated) override;
    void qsWillPresentModallyWithNavController(QSNavigationController *) override {}

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    NetworkLinkController() = default;
    // Dismisses the stack this screen is presented in.
    void dismiss(std::function<void()> completion);
    void askForText(const QString &title, const QString &text, std::function<void(const QString &)> accepted);
    void invalidAddress();

    QPointer<ClassyTable> table_;
    QPointer<QSInsetTextField> urlField_;
    QPointer<QSInsetTextField> nameField_;
    QPointer<Button> playButton_;
};

Q_DECLARE_METATYPE(QList<std::shared_ptr<StreamMovie>>)
