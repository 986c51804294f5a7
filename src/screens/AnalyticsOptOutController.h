#pragma once

#include "foundation/CheckBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/shell/QSCanPresentModally.h"
#include "platform/ui/Screen.h"

#include <QPointer>

// Where the user decides whether anonymous statistics and crash data are sent: an explanation, the
// check box "Send anonymous statistics" (the standard setting "QS_AnalyticsDisabled" inverted) and
// a way to the privacy page. Presented modally from the settings screen. One per process. Main
// thread only.
class AnalyticsOptOutController : public Screen, public QSCanPresentModally
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("AnalyticsOptOutController");
    static inline const QString PrivacyPage = QStringLiteral("privacy.htm");

    static AnalyticsOptOutController &sharedInstance();
    static void resetForTesting();

    void qsWillPresentModallyWithNavController(QSNavigationController *navController) override;
    void checkboxChanged();
    void doReadMore();
    void done();

    CheckBox *checkbox() const { return checkbox_; }
    Button *readMore() const { return readMore_; }
    Label *statisticsDescription() const { return statisticsDescription_; }
    Label *checkboxDescription() const { return checkboxDescription_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    AnalyticsOptOutController() = default;

    QPointer<CheckBox> checkbox_;
    QPointer<Button> readMore_;
    QPointer<Label> statisticsDescription_;
    QPointer<Label> checkboxDescription_;
};
