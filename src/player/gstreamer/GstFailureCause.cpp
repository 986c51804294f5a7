#include "player/gstreamer/GstFailureCause.h"

#include "platform/QsFormat.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gst/gst.h>

namespace {
bool isGone(int httpStatus)
{
    return httpStatus == 404 || httpStatus == 410;
}

// libsoup 2.4's codes for a request that could not be made or got no answer: the name or the
// host could not be reached, or the connection broke.
bool isUnreachable(int soupCode)
{
    switch (soupCode) {
    case 2: // cannot resolve
    case 3: // cannot resolve the proxy
    case 4: // cannot connect
    case 5: // cannot connect to the proxy
    case 7: // input/output error on the connection
    case 9: // try again
        return true;
    default:
        return false;
    }
}

// libsoup 2.4's code for a reply it could not read.
constexpr int malformedSoupCode = 8;

// GStreamer's error domains by name: reading an error needs no GStreamer loaded.
const QLatin1String CoreErrors("gst-core-error-quark");
const QLatin1String StreamErrors("gst-stream-error-quark");
const QLatin1String ResourceErrors("gst-resource-error-quark");

QString localized(const char *text)
{
    return QCoreApplication::translate("GstFailureCause", text);
}
} // namespace

int GstFailureCause::soupStatus(const QString &text)
{
    // souphttpsrc writes "<reason> (<status>), URL: <address>, Redirect to: <address>".
    static const QRegularExpression status(QStringLiteral("\\((\\d{1,3})\\), URL: "));
    QRegularExpressionMatchIterator matches = status.globalMatch(text);
    int found = 0;
    while (matches.hasNext())
        found = matches.next().captured(1).toInt();
    return found;
}

GstFailureCause::Reading GstFailureCause::read(const QString &domain, int code, int soupStatus)
{
    if (soupStatus >= 100 && soupStatus <= 599)
        return {isGone(soupStatus) ? Cause::NotFound : Cause::CannotOpen, soupStatus, true};
    // libsoup calls a connection closed before any answer bad data: whether the server still
    // answers is for asking the address again to tell.
    if (soupStatus == malformedSoupCode)
        return {Cause::CannotOpen, 0, false};
    if (soupStatus > 0 && soupStatus < 100)
        return {isUnreachable(soupStatus) ? Cause::CannotConnect : Cause::CannotOpen, 0, true};
    if (domain == CoreErrors && code == GST_CORE_ERROR_MISSING_PLUGIN)
        return {Cause::NotPlayable, 0, true};
    if (domain == StreamErrors)
        return {Cause::NotPlayable, 0, false};
    if (domain == ResourceErrors && code == GST_RESOURCE_ERROR_NOT_FOUND)
        return {Cause::NotFound, 0, false};
    return {Cause::CannotOpen, 0, false};
}

GstFailureCause::Reading GstFailureCause::afterAsking(const Reading &reading, bool answered, int httpStatus)
{
    if (!answered)
        return {Cause::CannotConnect, 0, true};
    if (isGone(httpStatus))
        return {Cause::NotFound, httpStatus, true};
    if (httpStatus >= 400 && httpStatus <= 599)
        return {Cause::CannotOpen, httpStatus, true};
    return {reading.cause, reading.httpStatus, true};
}

QString GstFailureCause::name(Cause cause)
{
    switch (cause) {
    case Cause::CannotOpen:
        return QStringLiteral("cannot open");
    case Cause::CannotConnect:
        return QStringLiteral("cannot connect");
    case Cause::NotFound:
        return QStringLiteral("not found");
    case Cause::NotPlayable:
        return QStringLiteral("not playable");
    }
    return {};
}

QPair<QString, QString> GstFailureCause::alert(const Reading &reading, bool partOfMovie, bool afterStart, bool fromHelper)
{
    switch (reading.cause) {
    case Cause::NotPlayable:
        return {localized("Item cannot be played"),
                localized("The contents of the resource at the specified URL are not playable.")};
    case Cause::CannotConnect: {
        const char *sentence = nullptr;
        if (fromHelper)
            sentence = afterStart ? QT_TRANSLATE_NOOP("GstFailureCause", "The helper computer stopped answering.")
                                  : QT_TRANSLATE_NOOP("GstFailureCause", "The helper computer did not answer.");
        else
            sentence = afterStart ? QT_TRANSLATE_NOOP("GstFailureCause", "The server stopped answering.")
                                  : QT_TRANSLATE_NOOP("GstFailureCause", "The server did not answer.");
        return {localized("Cannot Connect"), localized(sentence)};
    }
    case Cause::NotFound: {
        if (reading.httpStatus == 0) {
            return {localized("Not Found"), partOfMovie ? localized("A file of this movie could not be found.")
                                                        : localized("The movie's file could not be found.")};
        }
        const QString sentence = partOfMovie ? localized("The server could not find part of this movie (%d).")
                                             : localized("The server could not find this movie (%d).");
        return {localized("Not Found"), qsFormat(sentence, reading.httpStatus)};
    }
    case Cause::CannotOpen:
        break;
    }
    if (reading.httpStatus == 0)
        return {localized("Cannot Open"), localized("The movie could not be opened.")};
    const QString sentence = partOfMovie ? localized("The server could not send part of this movie (%d).")
                                         : localized("The server could not send this movie (%d).");
    return {localized("Cannot Open"), qsFormat(sentence, reading.httpStatus)};
}
