/*
 * Installed as the current URL opener for its lifetime; records each address opened or asked
 * about.
 */
#include "support/RecordingUrlOpener.h"

RecordingUrlOpener::RecordingUrlOpener()
{
    UrlOpener::setCurrent(this);
}

RecordingUrlOpener::~RecordingUrlOpener()
{
    if (&UrlOpener::current() == this)
        UrlOpener::setCurrent(nullptr);
}

bool RecordingUrlOpener::openUrl(const QUrl &url)
{
    opened.append(url);
    return openResult;
}

bool RecordingUrlOpener::canOpenUrl(const QUrl &url)
{
    asked.append(url);
    // Only the scheme counts: by default an https address answers true and an ftp one false.
    return handledSchemes.contains(url.scheme());
}
