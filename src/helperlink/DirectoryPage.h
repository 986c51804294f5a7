#pragma once

#include "helperlink/Remote.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

// One folder page of a helper's folder browser: the helper's listing of one folder. The movie
// library subclasses it (rows, icons, the up and DVD rows) and installs a DirectoryFactory; this
// base sends the browse request and keeps the reply. The remote makes one per page and calls
// startBrowse() once, right after making it. Main thread only.
class DirectoryPage : public QObject
{
    Q_OBJECT
public:
    DirectoryPage(Remote *remote, const QString &path);
    ~DirectoryPage() override;

    QString path() const { return path_; }
    Remote *remote() const;

    // Sends the browse request for the folder. The base keeps the reply's "files" and its
    // "errorMessage", or "Couldn't connect" when the request fails.
    virtual void startBrowse();

    bool isLoading() const { return loading_; }
    QVariantList files() const { return files_; }
    // The helper's error text, "Couldn't connect", or empty.
    QString message() const { return message_; }
    // The request got no listing (no answer, or not one the page can use). The remote makes a
    // new page for the folder the next time it rebuilds its pages, so the helper is asked again.
    bool listingFailed() const { return listingFailed_; }

protected:
    void setListingFailed(bool failed) { listingFailed_ = failed; }

private:
    QPointer<Remote> remote_;
    QString path_;
    bool loading_ = false;
    bool listingFailed_ = false;
    QVariantList files_;
    QString message_;
};
