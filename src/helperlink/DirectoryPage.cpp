/*
 * Sends one folder-browse request through the page's remote and keeps the reply's file list and
 * error text on the page, or a connection-failure message when the request fails.
 */
#include "helperlink/DirectoryPage.h"

#include "helperlink/Remote.h"

DirectoryPage::DirectoryPage(Remote *remote, const QString &path)
    : remote_(remote)
    , path_(path)
{
}

DirectoryPage::~DirectoryPage() = default;

Remote *DirectoryPage::remote() const
{
    return remote_;
}

void DirectoryPage::startBrowse()
{
    // The remote is held by QPointer, so a page whose remote is gone sends nothing and never
    // starts loading.
    if (!remote_)
        return;
    loading_ = true;
    // Both handlers check the page still exists, since it may be destroyed before the reply comes.
    QPointer<DirectoryPage> self(this);
    remote_->getJSONWithPartialPath(
        remote_->urlForPathBrowse(path_), Remote::RequestOther, true, QString(),
        [self](HelperRequest *, const QVariant &reply) {
            if (!self)
                return;
            self->loading_ = false;
            // A reply that is not a map gives empty files and an empty message.
            const QVariantMap map = reply.toMap();
            self->message_ = map.value(QStringLiteral("errorMessage")).toString();
            self->files_ = map.value(QStringLiteral("files")).toList();
        },
        [self](HelperRequest *) {
            if (!self)
                return;
            self->loading_ = false;
            self->listingFailed_ = true;
            self->message_ = QStringLiteral("Couldn't connect");
        });
}
