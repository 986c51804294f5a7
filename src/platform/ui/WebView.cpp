/*
 * Shows a page given as HTML or plain text in a QTextBrowser. The source string and a plain-text
 * flag are kept so later questions, such as the base href or the content size, can be answered
 * from the source rather than from the rendered document. Zoom resizes the document's default font
 * from baseFont. Zoom and scroll can each be animated, and any running animation of the same kind
 * is cancelled before a new one starts.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

WebView::WebView(QWidget *parent)
    : QTextBrowser(parent)
{
    // Links are never followed here; a click is passed on as linkActivated and the page stays.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setFont(Fonts::preferredFont(Fonts::TextStyle::Body));
    // Text clear of the screen's edges, as a page's body margin keeps it.
    document()->setDocumentMargin(PageMargin);
    connect(this, &QTextBrowser::anchorClicked, this, &WebView::linkActivated);
}

QFont WebView::baseFont() const
{
    return Fonts::preferredFont(Fonts::TextStyle::Body);
}

// A page never inherits the zoom of the one before it.
void WebView::resetZoom()
{
    // A running zoom animation would keep applying the old zoom after the reset, so it is stopped
    // first.
    Animations::cancel(zoomAnimation_);
    zoom_ = 1.0;
    document()->setDefaultFont(baseFont());
}

void WebView::loadHtmlString(const QString &html, const QUrl &baseUrl)
{
    html_ = html;
    plainText_ = false;
    location_ = QUrl();
    resetZoom();
    // The base URL is set before setHtml so that relative resources resolve against it as the page
    // loads.
    document()->setBaseUrl(baseUrl);
    setHtml(html);
}

void WebView::loadPlainText(const QString &text)
{
    html_ = text;
    plainText_ = true;
    location_ = QUrl();
    resetZoom();
    document()->setBaseUrl(QUrl());
    setPlainText(text);
}

QString WebView::baseHref() const
{
    if (plainText_)
        return QString();
    // Built once. It matches the first base tag's href, whether double-quoted, single-quoted or
    // unquoted; <base href='/docs/'> fills the second group with "/docs/".
    static const QRegularExpression base(
        QStringLiteral(R"re(<base\b[^>]*\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = base.match(html_);
    if (!match.hasMatch())
        return QString();
    for (int i = 1; i <= 3; ++i) {
        // Groups that took no part in the match start at -1, so an empty quoted value still
        // returns as an empty string from its group.
        if (match.capturedStart(i) >= 0)
            return match.captured(i);
    }
    return QString();
}

QString WebView::pageTitle() const
{
    return document()->metaInformation(QTextDocument::DocumentTitle);
}

QSizeF WebView::contentSize() const
{
    // Plain text wraps anywhere: the page is as wide as the view.
    if (plainText_)
        return QSizeF(viewport()->width(), document()->size().height() / zoom_);
    // HTML is measured in a separate document at the base font, so the size is the unzoomed one
    // and the shown document is not disturbed.
    QTextDocument copy;
    copy.setDefaultFont(baseFont());
    copy.setDefaultTextOption(document()->defaultTextOption());
    copy.setDocumentMargin(document()->documentMargin());
    copy.setHtml(html_);
    copy.setTextWidth(viewport()->width());
    // Never narrower than the view; wider only when content does not wrap to the view's width.
    return QSizeF(qMax<qreal>(copy.size().width(), viewport()->width()), copy.size().height());
}

void WebView::setZoomScale(double scale, bool animated)
{
    Animations::cancel(zoomAnimation_);
    auto apply = [this](double value) {
        // Scales of zero or below are ignored, leaving the current zoom.
        if (value <= 0)
            return;
        // Scaled from the page's own size, never from the last step's rounded one.
        const QFont base = baseFont();
        document()->setDefaultFont(Fonts::withSize(base, Fonts::pointSize(base) * value));
        zoom_ = value;
    };
    if (!animated) {
        apply(scale);
        return;
    }
    // Runs from the current zoom_ to the target, applying each step through apply.
    zoomAnimation_ = Animations::animate(this, zoom_, scale, Animations::standardDuration,
                                         [apply](const QVariant &v) { apply(v.toDouble()); });
}

QPoint WebView::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void WebView::setContentOffset(const QPoint &offset, bool animated)
{
    Animations::cancel(scrollAnimation_);
    auto apply = [this](const QPoint &p) {
        // Scroll bars clamp values to their range, so an offset past the content stops at the end.
        horizontalScrollBar()->setValue(p.x());
        verticalScrollBar()->setValue(p.y());
    };
    if (!animated) {
        apply(offset);
        return;
    }
    // Starts from the current scroll position, so the move continues smoothly from where the view
    // is.
    scrollAnimation_ = Animations::animate(this, contentOffset(), offset, Animations::standardDuration,
                                           [apply](const QVariant &v) { apply(v.toPoint()); });
}
