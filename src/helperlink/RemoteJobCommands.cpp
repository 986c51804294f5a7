/*
 * Sends one remote's commands about jobs and movies to its helper and turns the replies into
 * notifications or movie-list refreshes. Each callback holds the remote only through a QPointer,
 * so a reply that arrives after the remote is gone is ignored. Renames and deletes change the
 * local movie list at once, removing the item and recomputing recents, and the refresh after the
 * helper answers brings the list back in line with the helper.
 */
#include "helperlink/RemoteJobCommands.h"

#include "foundation/AnalyticsReporter.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSJson.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieList.h"

#include <QPointer>

QS_LOGGING_AS(Remote)

RemoteJobCommands::RemoteJobCommands(Remote &remote, RemoteMovieList &movieList)
    : remote_(remote)
    , movieList_(movieList)
{
}

QString RemoteJobCommands::queueVideo(const QString &path, const QString &type, const QString &name,
                                      const std::shared_ptr<Params> &additionalParams)
{
    AnalyticsReporter::report(QStringLiteral("queueVideo"),
                              {{QStringLiteral("settings mode"),
                                NSUserDefaultsQS::integerForKey(QStringLiteral("QSReelcastPresetMode"))},
                               {QStringLiteral("helper version"), remote_.version()}});
    // The id is made before the version check and returned whether or not a request was sent.
    const QString clientId = NSStringQS::randomString(8);
    QSLogInfo("Generated video id: %@", clientId);
    // Only helpers newer than version 3 get the create2 command; older ones only get an alert.
    if (remote_.version() > 3) {
        const auto params = CentralAccessFactory::sharedFactory().thePresets().params2ForVideoCreation(path, type, name);
        // Extra entries are merged first and the client id is set after them.
        if (additionalParams)
            params->addEntriesFromParams(*additionalParams);
        params->setClientId(clientId);
        QPointer<Remote> self(&remote_);
        remote_.getJSONWithPartialPath(
            QStringLiteral("secure?command=create2") + params->urlString(), Remote::RequestOther, true, QString(),
            [self](HelperRequest *, const QVariant &reply) {
                if (self)
                    NSNotificationCenterQS::postNotificationName(Remote::VideoQueuedNotification, self, reply.toMap());
            },
            [self](HelperRequest *request) {
                QSLogError("unable to queue video: %@", request->description());
                // Failure posts the same notification with an errorMessage, so listeners hear of
                // both outcomes.
                if (self)
                    NSNotificationCenterQS::postNotificationName(
                        Remote::VideoQueuedNotification, self,
                        {{QStringLiteral("errorMessage"),
                          QStringLiteral("Couldn't contact your computer - please try again")}});
            });
    } else {
        QSBlockAlertView::alertWithTitle(Remote::tr("Please update the Reelcast Helper"),
                                         Remote::tr("Please update this helper to the latest version"), Remote::tr("Ok"))
            ->show();
    }
    return clientId;
}

void RemoteJobCommands::getInfo(const QString &path)
{
    QSLogInfo("request info for path: %@", path);
    QPointer<Remote> self(&remote_);
    remote_.getJSONWithPartialPath(
        QStringLiteral("secure?command=info&file=") + NSStringQS::fullyEscapedStringForUrl(path), Remote::RequestOther,
        true, QString(),
        [self](HelperRequest *, const QVariant &reply) {
            if (self)
                self->handleMovieInfo(reply);
        },
        [](HelperRequest *request) { QSLogError("unable to get movie info: %@", request->description()); });
}

void RemoteJobCommands::setValue(const QVariant &value, const QString &key,
                                 const std::shared_ptr<RemoteMovieItem> &movie)
{
    if (!movie)
        return;
    // The value is wrapped in a one-key object, e.g. key "name" and value "Trip" give
    // {"name":"Trip"}, which is escaped into the value parameter; if it cannot be written as JSON,
    // nothing is sent.
    const QString json = QSJson::qsJsonString(QVariantMap{{key, value}});
    if (json.isNull()) {
        QSLogError("-JSONRepresentation failed. setValue:forKey");
        return;
    }
    QPointer<Remote> self(&remote_);
    remote_.getJSONWithPartialPath(
        QStringLiteral("secure?command=modify&id=") + NSStringQS::fullyEscapedStringForUrl(movie->serverId())
            + QStringLiteral("&value=") + NSStringQS::fullyEscapedStringForUrl(json),
        Remote::RequestOther, true, QString(),
        [self](HelperRequest *, const QVariant &) {
            if (self)
                self->updateMovieList();
        },
        {});
}

void RemoteJobCommands::renameMovie(const std::shared_ptr<RemoteMovieItem> &movie, const QString &name)
{
    setValue(name, QStringLiteral("name"), movie);
    // The renamed item leaves the local list at once; it shows again once setValue's success
    // refresh reloads the list.
    movieList_.removeMovie(movie);
    movieList_.updateRecentsAndPostNotification();
}

void RemoteJobCommands::setTags(const QSet<QString> &tags, const std::shared_ptr<RemoteMovieItem> &movie)
{
    QVariantList list;
    // Tags follow the set's iteration order, which is not fixed.
    for (const QString &tag : tags)
        list.append(tag);
    setValue(list, QStringLiteral("tags"), movie);
}

void RemoteJobCommands::deleteRemoteMovieById(const std::shared_ptr<RemoteMovieItem> &movie)
{
    if (!movie)
        return;
    QPointer<Remote> self(&remote_);
    remote_.getJSONWithPartialPath(
        QStringLiteral("secure?command=delete&id=") + NSStringQS::fullyEscapedStringForUrl(movie->serverId()),
        Remote::RequestOther, true, QString(),
        [self](HelperRequest *, const QVariant &) {
            if (self)
                self->updateMovieList();
        },
        [self](HelperRequest *request) {
            QSLogError("failed deleting video: %@", request->description());
            if (self)
                self->updateMovieList();
        });
    // Local removal does not wait for the helper's answer.
    movieList_.removeMovie(movie);
    movieList_.updateRecentsAndPostNotification();
}

void RemoteJobCommands::updateServerInfo()
{
    QPointer<Remote> self(&remote_);
    remote_.getJSONWithPartialPath(
        QStringLiteral("secure?command=serverinfo"), Remote::RequestOther, true, QString(),
        [self](HelperRequest *, const QVariant &reply) {
            if (self)
                NSNotificationCenterQS::postNotificationName(Remote::GotServerInfoNotification, self, reply.toMap());
        },
        [](HelperRequest *request) { QSLogError("unable to get server info: %@", request->description()); });
}
