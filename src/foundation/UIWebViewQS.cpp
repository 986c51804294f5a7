/*
 * Builds fixed HTML pages from plain text and reads location, title and base address from a
 * WebView. Every function answers empty or does nothing when given a null view.
 */
#include "foundation/UIWebViewQS.h"

#include "platform/ui/WebView.h"

#include <QScrollBar>

namespace UIWebViewQS {

QString pageForBody(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                          "<head>\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
                          "<meta name=\"viewport\" content=\"width = device-width\" />\n"
                          "<meta name=\"viewport\" content=\"initial-scale = 1.0\" />\n"
                          "</head>\n"
                          "<body>%1</body></html>")
        .arg(body);
}

void showString(WebView *view, const QString &text)
{
    if (!view)
        return;
    // The text is the caller's (an output chain, a message): never markup of its own.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\n'), QLatin1String("<br />"));
    view->loadHtmlString(pageForBody(body));
}

QString baseUrl(const WebView *view)
{
    return view ? view->baseHref() : QString();
}

QString pageTitle(const WebView *view)
{
    const QString title = view ? view->pageTitle() : QString();
    // Turns an empty but non-null title into a null one.
    return title.isEmpty() ? QString() : title;
}

QString currentUrlString(const WebView *view)
{
    const QString location = view ? view->location() : QString();
    // Filters out blank pages and pages loaded from strings, so only real page addresses come
    // back.
    if (location.isEmpty() || location == QLatin1String("/") || location.startsWith(QLatin1String("applewebdata"))
        || location.startsWith(QLatin1String("about:")))
        return QString();
    return location;
}

QWidget *qsDocumentView(WebView *view)
{
    return view ? view->viewport() : nullptr;
}

void zoomToFit(WebView *view)
{
    if (!view)
        return;
    const double contentWidth = view->contentSize().width();
    // A page with no measured width is left alone, which avoids dividing by zero.
    if (contentWidth <= 0)
        return;
    // Example: a viewport 320 wide and content 640 wide give a zoom scale of 0.5.
    view->setZoomScale(view->viewport()->width() / contentWidth, true);
}

void scrollToBottom(WebView *view)
{
    if (!view)
        return;
    // The scroll bar's maximum is the furthest vertical offset; x is kept.
    view->setContentOffset(QPoint(view->contentOffset().x(), view->verticalScrollBar()->maximum()), true);
}

} // namespace UIWebViewQS
