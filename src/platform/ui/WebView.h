#pragma once

#include <QTextBrowser>
#include <QUrl>

// The layer's web view: shows HTML it is given (no scripts, no remote loads of its own); a link
// the user follows is reported, not opened. Stands for the platform's web view where pages are
// our own or come as text. Every page starts at zoom 1 in the body text style's font, so pages
// read at one size whoever shows them; its text wraps at the view's width.
class WebView : public QTextBrowser
{
    Q_OBJECT
public:
    static constexpr int PageMargin = 10;

    explicit WebView(QWidget *parent = nullptr);

    // Shows the page; relative links resolve against baseUrl. The location stays empty (a page
    // from a string has no address of its own).
    void loadHtmlString(const QString &html, const QUrl &baseUrl = {});
    // Shows a text file as a browser does: as it is, line by line, nothing in it read as markup;
    // its lines wrap at the view's width.
    void loadPlainText(const QString &text);
    // The page's source as last loaded (the text itself for plain text).
    QString htmlSource() const { return html_; }
    bool showsPlainText() const { return plainText_; }
    // What the platform's page scripts would answer: the first <base> element's href, the
    // document's title, the page's location.
    QString baseHref() const;
    QString pageTitle() const;
    QString location() const { return location_.toString(); }
    void setLocation(const QUrl &url) { location_ = url; }

    // The page's width and height at zoom 1, in points, laid out at the view's width as a page
    // made for the device's width is: wider than the view only where something cannot wrap.
    QSizeF contentSize() const;
    double zoomScale() const { return zoom_; }
    void setZoomScale(double scale, bool animated);
    QPoint contentOffset() const;
    void setContentOffset(const QPoint &offset, bool animated);

signals:
    void linkActivated(const QUrl &url);

private:
    void resetZoom();
    // The text at zoom 1.
    QFont baseFont() const;

    QString html_;
    bool plainText_ = false;
    QUrl location_;
    double zoom_ = 1.0;
    quint64 zoomAnimation_ = 0;
    quint64 scrollAnimation_ = 0;
};
