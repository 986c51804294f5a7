#pragma once

#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "platform/Logger.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PeoplePickerNavigationController.h"
#include "platform/ui/PeoplePickerNavigationControllerDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "screens/shell/QSCanPresentModally.h"

#include <QList>
#include <QPointer>

class QSpacerItem;
class QVBoxLayout;

// Tells a new user to run the helper on a computer, names where to download it and offers to have
// the link and full instructions e-mailed by the maker's set-up service. It keeps the set-up flags
// and, once, tells the service that a user who asked for help has played a movie. The typed
// address is never logged. One per process. Main thread only.
//
// The service's base address is the standard setting "QSSetupServiceAddress" (default
// "https://setup.quellmoor.com/"); while it is empty the screen says the service is unavailable
// and offers the help pages instead.
//
// The find button beside the address opens the people picker on the desktop's address book
// (AddressBook::shared()); it shows only while an address-book service answers, asked each time the
// screen appears, and the blank-address message mentions it only then.
class SetupInstructionsVC : public Screen, public QSCanPresentModally, public PeoplePickerNavigationControllerDelegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("SetupInstructionsVC");
    static inline const QString EmailScreenName = QStringLiteral("SetupInstructionsVC-Email");
    static inline const QString ServiceAddressKey = QStringLiteral("QSSetupServiceAddress");
    static inline const QString DefaultServiceAddress = QStringLiteral("https://setup.quellmoor.com/");
    static inline const QString Application = QStringLiteral("reelcast-free");
    static inline const QString HaveSeenSetupPageKey = QStringLiteral("QSHaveSeenSetupPage");
    static inline const QString DidRequestSetupHelpKey = QStringLiteral("QSDidRequestSetupHelp");
    static inline const QString HaveSetupSuccesfullyKey = QStringLiteral("QSHaveSetupSuccesfully");
    static inline const QString HaveReportedSuccesfullSetupKey = QStringLiteral("QSHaveReportedSuccesfullSetup");
    // How long the two panels take to fade into each other.
    static constexpr double FadeSeconds = 0.3;

    static SetupInstructionsVC &sharedInstance();
    static void resetForTesting();

    static bool haveSeenSetupPage();
    static bool haveSetupSuccesfully();
    // The shared screen's setHaveSetupSuccesfully (the movie list calls it after each play).
    static void setHaveSetupSuccesfullyShared();
    // The service's base address with a trailing slash; empty: no service.
    static QString serviceAddress();

    void setHaveSeenSetupPage();
    void setHaveSetupSuccesfully();
    void showFromVC(Screen *screen);
    void cancel();
    // Shows the e-mail panel or the offer; with animate, the two fade into each other.
    void showEmailView(bool show, bool animate);
    void cancelEmail() { showEmailView(false, true); }
    // What the skip row does: the offer goes, marked as seen.
    void skip();
    void send();
    bool validEmail(const QString &text);
    void setupRequestSucceeded();
    void setupRequestFailed();
    void findContact();
    // The image named like `name` with its extension replaced by "-override.png" when the
    // application has one, else the named image.
    Image imageOrOverride(const QString &name) const;
    void qsWillPresentModallyWithNavController(QSNavigationController *navController) override;

    void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController *picker) override;
    bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController *picker,
                                            const AddressBookPerson &person) override;
    bool shouldContinueAfterSelectingPersonProperty(PeoplePickerNavigationController *picker,
                                                    const AddressBookPerson &person, Property property,
                                                    int identifier) override;
    int preferredStatusBarStyle() const { return 1; }

    ClassyTable *table() const { return table_; }
    View *offerView() const { return offerView_; }
    View *emailView() const { return emailView_; }
    TextField *emailField() const { return emailField_; }
    CheckBox *emailCheckbox() const { return emailCheckbox_; }
    Label *welcomeLabel() const { return welcomeLabel_; }
    Label *linkLabel() const { return linkLabel_; }
    Button *sendButton() const { return sendButton_; }
    Button *cancelButton() const { return cancelButton_; }
    Button *contactsButton() const { return contactsButton_; }
    PeoplePickerNavigationController *picker() const { return picker_; }
    // Whether the address book answered when last asked: the find button shows only then.
    bool addressBookAvailable() const { return addressBookAvailable_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SetupInstructionsVC() = default;
    void initialiseTable();
    View *makeOfferView(View *root);
    View *makeEmailView(QWidget *root);
    static bool isTabletSized();
    // Margins, spacings, the tablet's own title and where the e-mail panel lies, for the size class
    // of the window the screen is in now.
    void applySizeClass();
    // The title's opacity: on a phone the e-mail panel covers it.
    qreal welcomeAlpha() const;
    Label *addBasicLabel(QWidget *parent, const QString &text, double points, const QColor &colour);
    void serviceUnavailable();
    void probeAddressBook();

    QPointer<ClassyTable> table_;
    QPointer<View> emailView_;
    QPointer<View> offerView_;
    QPointer<TextField> emailField_;
    QPointer<CheckBox> emailCheckbox_;
    QPointer<Label> welcomeLabel_;
    QPointer<Label> linkLabel_;
    QPointer<Button> sendButton_;
    QPointer<Button> cancelButton_;
    QPointer<Button> contactsButton_;
    QPointer<PeoplePickerNavigationController> picker_;
    QPointer<Label> tabletTitle_;
    QPointer<QVBoxLayout> offerLayout_;
    QSpacerItem *questionGap_ = nullptr; // owned by offerLayout_
    QPointer<QVBoxLayout> emailLayout_;
    QList<QSpacerItem *> emailGaps_; // owned by emailLayout_
    bool tablet_ = false; // the size class the screen is laid out for
    bool emailShown_ = false;
    bool sizeClassCheckPosted_ = false;
    bool addressBookAvailable_ = false;
    quint64 fade_ = 0;
    quint64 probe_ = 0;
};
