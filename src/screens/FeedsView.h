#pragma once

#include "foundation/ClassyTable.h"
#include "platform/Logger.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/View.h"
#include "screens/RssParser.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>

class Screen;
class WebViewController;

// The table of all news feeds: one section per feed of the feed list, one row per item, the items
// opened since the feed last loaded in regular weight and the others bold. Keeps the newest item
// date of the feeds loaded, against which the stored newest date the user has seen
// ("QS_NewsMostRecentReadItem") tells whether there is news. Every news view refreshes on
// "QS_RefreshNews" (pull to refresh, F5 or Ctrl+R post it). Main thread only.
class FeedsView : public View
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString RefreshNotification = QStringLiteral("QS_RefreshNews");
    static inline const QString UpdateProcessedNotification = QStringLiteral("QS_NewsUpdateProcessed");
    static inline const QString MostRecentReadItemKey = QStringLiteral("QS_NewsMostRecentReadItem");
    static inline const QString UpdatingText = QStringLiteral("Updating Feed...");
    static inline const QString NotAvailableText = QStringLiteral("Feed Not Available.");

    // propertyFile: the feed list (a property-list dictionary of title to address); the template
    // is the resource of type "htm" named feedTemplate in templateDirectory.
    FeedsView(const QRect &frame, const QString &propertyFile, const QString &feedTemplate,
              const QString &templateDirectory, QWidget *parent = nullptr);
    ~FeedsView() override;

    // The feed list's titles and addresses in the file's order; empty when it cannot be read.
    static QList<QPair<QString, QString>> readFeedList(const QString &path);
    // A feed list entry's address: absolute as written, or relative to the maker's site (none
    // while no site is set, and the feed is then not available).
    static QString feedAddress(const QString &entry);
    // Posts "QS_RefreshNews": every news view refreshes.
    static void refreshAll();

    void refreshFeeds();
    void refresh();
    bool newNewsExists() const;
    void readNews();
    void setMostRecentItem(const QDateTime &date);
    QDateTime mostRecentItem() const { return mostRecentItem_; }
    void showFeedWithDictionary(const QVariantMap &item);

    // The screen whose navigation stack shows the items.
    void setParentVC(Screen *screen) { parentVC_ = screen; }
    ClassyTable *tableView() const { return table_; }
    RefreshControl *refreshControl() const { return refreshControl_; }
    int waitingFeeds() const { return waitingFeeds_; }

private:
    void refreshTable(RssParser *parser);
    void reloadTable();

    QPointer<ClassyTable> table_;
    QPointer<RefreshControl> refreshControl_;
    QList<RssParser *> feeds_;
    QList<QPair<QString, QString>> feedsDictionary_;
    QHash<int, QSet<int>> readStatus_;
    int waitingFeeds_ = 0;
    QDateTime mostRecentItem_;
    QPointer<Screen> parentVC_;
    QPointer<WebViewController> itemPage_;
    QString feedTemplate_;
    QString feedTemplateDirectory_;
};
