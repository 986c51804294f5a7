#pragma once

#include "platform/Logger.h"
#include "screens/FeedsView.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>

// The news screen: hosts the feeds view, and marks the news read each time it has appeared. Made
// once by the central access factory's feedsViewController. Main thread only.
class FeedsViewController : public Screen
{
    Q_OBJECT
    QS_DECLARE_LOGGING
    // Read by the navigator menu, which shows the unread mark on its news row.
    Q_PROPERTY(bool newNewsExists READ newNewsExists)
public:
    static inline const QString ScreenName = QStringLiteral("FeedsViewController");
    static inline const QString NewsTitle = QStringLiteral("Quellmoor News");

    // The first title is not used; the navigation title is the screen's; the rest go to the view.
    FeedsViewController(const QString &title, const QString &navigationTitle, const QString &propertyFile,
                        const QString &feedTemplate, const QString &templateDirectory, QObject *parent = nullptr);

    // The application's: "Quellmoor News" over the bundled "newsFeed.plist", the template
    // "feedTemplate" of "Reelcast_Site".
    static FeedsViewController *makeForApplication();

    bool newNewsExists() const { return feedView_->newNewsExists(); }
    void readNews() { feedView_->readNews(); }
    FeedsView *feedView() const { return feedView_; }

    QSRotatingVCRotationDelegate *rotationDelegate() const { return rotationDelegate_; }
    void setRotationDelegate(QSRotatingVCRotationDelegate *delegate) { rotationDelegate_ = delegate; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    QPointer<FeedsView> feedView_;
    QSRotatingVCRotationDelegate *rotationDelegate_ = nullptr;
};
