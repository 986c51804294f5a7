#pragma once

#include <QString>

class QWidget;
class WebView;

// Showing text and reading the page of a web view.
namespace UIWebViewQS {

// Shows the text, escaped, in the body of a fixed XHTML page declared UTF-8; line ends are kept.
void showString(WebView *view, const QString &text);
// The page's fixed frame around an already escaped body.
QString pageForBody(const QString &body);
// The href of the page's first base element; empty when none.
QString baseUrl(const WebView *view);
// The page's title; null when empty.
QString pageTitle(const WebView *view);
// The page's location; null when it has none, is "/" or is a page made from a string.
QString currentUrlString(const WebView *view);
// The view that draws the document.
QWidget *qsDocumentView(WebView *view);
// Zooms so the page's width fills the view, animated.
void zoomToFit(WebView *view);
// Scrolls to the end of the page, animated.
void scrollToBottom(WebView *view);

} // namespace UIWebViewQS
