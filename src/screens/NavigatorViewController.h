#pragma once

#include "foundation/ClassyTable.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>

class Label;

// The menu in the left drawer: the current source, the movie list's filters (all, recent, local
// and one per tag, with their counts) and shortcuts to Dropbox import, internet streams,
// settings and news. Choosing a filter sets the movie controller's filter and closes the drawer.
// Rebuilt on each appearance and each opening of the left drawer, so that the counts are current.
// Made by the drawer root as its left stack's root. Main thread only.
class NavigatorViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString NoTagsPage = QStringLiteral("noTags");

    explicit NavigatorViewController(QObject *parent = nullptr);

    ClassyTable *table() const { return table_; }
    void updateTable();
    // A 30 x 30 right-aligned blue count; the row's accessory view owns it.
    static Label *labelForCount(qint64 count);
    // The news row's image: the marked envelope while the news screen has unread news.
    static QString newsIconName();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void showFilter(int filter, const QString &tag = QString());

    QPointer<ClassyTable> table_;
};
