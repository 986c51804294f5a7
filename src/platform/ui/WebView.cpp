#include "platform/ui/WebView.h"

#include "platform/ui/Animations.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

WebView::WebView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, &WebView::linkActivated);
}

void WebView::loadHtmlString(const QString &html, const QUrl &baseUrl)
{
    html_ = html;
    plainText_ = false;
    location_ = QUrl();
    document()->setBaseUrl(baseUrl);
    setHtml(html);
}

void WebView::loadPlainText(const QString &text)
{
    html_ = text;
    plainText_ = true;
    location_ = QUrl();
    document()->setBaseUrl(QUrl());
    setPlainText(text);
}

QString WebView::baseHref() const
{
    if (plainText_)
        return QString();
    static const QRegularExpression base(
        QStringLiteral(R"re(<base\b[^>]*\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = base.match(html_);
    if (!match.hasMatch())
        return QString();
    for (int i = 1; i <= 3; ++i) {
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
    // Text wraps at the view's width: the page is as wide as the view.
    if (plainText_)
        return QSizeF(viewport()->width(), document()->size().height() / zoom_);
    QTextDocument copy;
    copy.setHtml(html_);
    copy.setDefaultFont(document()->defaultFont());
    copy.setTextWidth(-1);
    const QSizeF natural = copy.size();
    return QSizeF(natural.width(), document()->size().height() / zoom_);
}

void WebView::setZoomScale(double scale, bool animated)
{
    Animations::cancel(zoomAnimation_);
    auto apply = [this](double value) {
        if (value <= 0)
            return;
        const double factor = value / zoom_;
        QFont font = document()->defaultFont();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * factor);
        else
            font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
        document()->setDefaultFont(font);
        zoom_ = value;
    };
    if (!animated) {
        apply(scale);
        return;
    }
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
        horizontalScrollBar()->setValue(p.x());
        verticalScrollBar()->setValue(p.y());
    };
    if (!animated) {
        apply(offset);
        return;
    }
    scrollAnimation_ = Animations::animate(this, contentOffset(), offset, Animations::standardDuration,
                                           [apply](const QVariant &v) { apply(v.toPoint()); });
}
