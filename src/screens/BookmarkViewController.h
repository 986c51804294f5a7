#pragma once

#include "foundation/ClassyTable.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>


// The favourite folders of the current helper computer: bookmark the folder being browsed, jump
// back to a bookmarked folder, or delete bookmarks. The list lives per remote in the saved-remotes
// store (newest first) and is re-read at every rebuild. The folder browser pushes it. One per
// process. Main thread only.
class BookmarkViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString AddRowTitle = QStringLiteral("Add current directory");

    static BookmarkViewController &sharedInstance();
    static void resetForTesting();

    ClassyTable *table() const { return table_; }
    void initialiseStructure();
    void reloadTable() { initialiseStructure(); }
    void addCurrentDirectory();
    void setEditing(bool editing, bool animated) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    BookmarkViewController() = default;
    void openBookmark(const QString &path);
    void deleteBookmark(const QString &path);

    QPointer<ClassyTable> table_;
};
