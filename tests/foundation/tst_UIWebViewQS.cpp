/*
 * Checks the UIWebViewQS helpers against a WebView. showString must wrap plain text in a UTF-8
 * XHTML page that shows exactly that text. The page queries read the base URL and the title,
 * currentUrlString hides the locations of string pages, and the scroll and zoom helpers move the
 * content. Animations are turned off once for the whole case.
 */
#include "foundation/UIWebViewQS.h"
#include "platform/ui/Animations.h"
#include "platform/ui/WebView.h"

#include <QScrollBar>
#include <QTest>

class TestUIWebViewQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Animations::setEnabled(false); }
    void showStringEscapesPlainText_data();
    void showStringEscapesPlainText();
    void pageIsDeclaredUtf8();
    void pageQueries();
    void currentUrlOfStringPagesIsNil_data();
    void currentUrlOfStringPagesIsNil();
    void scrollsAndZooms();
};

void TestUIWebViewQS::showStringEscapesPlainText_data()
{
    QTest::addColumn<QString>("text");
    // Each row holds characters that matter in HTML (quotes, &, angle brackets) or non-ASCII text
    // that must survive the UTF-8 page.
    QTest::newRow("output chain") << "#transcode{vcodec=h264,vb=800}:std{access=file,dst=\"a&b.ts\"}";
    QTest::newRow("markup is text") << "<script>alert(1)</script><b>bold</b>";
    QTest::newRow("accents and symbols") << QString::fromUtf8("Amélie — ½ € ✓");
}

void TestUIWebViewQS::showStringEscapesPlainText()
{
    QFETCH(QString, text);
    WebView view;
    UIWebViewQS::showString(&view, text);
    // What is shown is exactly the text: nothing of it is read as markup.
    QCOMPARE(view.toPlainText(), text);
    QVERIFY(!view.htmlSource().contains("<script>"));
    QVERIFY(!view.htmlSource().contains("<b>bold"));
    // The body holds the text as toHtmlEscaped gives it. These rows have no line ends, which
    // showString turns into <br />.
    QVERIFY(view.htmlSource().contains("<body>" + text.toHtmlEscaped() + "</body>"));
}

void TestUIWebViewQS::pageIsDeclaredUtf8()
{
    WebView view;
    UIWebViewQS::showString(&view, "line one\nline two");
    const QString page = view.htmlSource();
    QVERIFY(page.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""));
    QVERIFY(page.contains("xmlns=\"http://www.w3.org/1999/xhtml\""));
    // utf-8 must be the charset named, since the non-ASCII rows depend on it.
    QVERIFY(page.contains("charset=utf-8"));
    QVERIFY(!page.contains("iso-8859-1"));
    QVERIFY(page.contains("content=\"width = device-width\""));
    QVERIFY(page.contains("content=\"initial-scale = 1.0\""));
    QVERIFY(page.contains("line one<br />line two")); // line ends are kept
    QCOMPARE(view.toPlainText(), QString("line one\nline two"));
}

void TestUIWebViewQS::pageQueries()
{
    WebView view;
    // There are two base elements, and the first one's href is the one expected.
    view.loadHtmlString("<html><head><title>Help</title><base href=\"https://example.invalid/help/\">"
                        "<base href=\"https://second.invalid/\"></head><body>x</body></html>");
    QCOMPARE(UIWebViewQS::baseUrl(&view), QString("https://example.invalid/help/"));
    QCOMPARE(UIWebViewQS::pageTitle(&view), QString("Help"));
    view.loadHtmlString("<html><body>no title</body></html>");
    QVERIFY(UIWebViewQS::baseUrl(&view).isEmpty());
    // Without a base the URL is empty, while a missing title gives a null string, and the checks
    // tell the two apart.
    QVERIFY(UIWebViewQS::pageTitle(&view).isNull());
    // The document view is the scroll area's viewport.
    QCOMPARE(UIWebViewQS::qsDocumentView(&view), view.viewport());
}

void TestUIWebViewQS::currentUrlOfStringPagesIsNil_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");
    // The first four locations belong to pages made from strings or left blank, and each must give
    // a null string. Only a real page's address comes back.
    QTest::newRow("string page") << "" << QString();
    QTest::newRow("slash") << "/" << QString();
    QTest::newRow("platform's string page") << "applewebdata://1234/" << QString();
    QTest::newRow("blank") << "about:blank" << QString();
    QTest::newRow("real page") << "https://example.invalid/a" << "https://example.invalid/a";
}

void TestUIWebViewQS::currentUrlOfStringPagesIsNil()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);
    WebView view;
    view.setLocation(QUrl(location));
    QCOMPARE(UIWebViewQS::currentUrlString(&view), expected);
}

void TestUIWebViewQS::scrollsAndZooms()
{
    WebView view;
    view.resize(200, 100);
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString("line %1").arg(i);
    UIWebViewQS::showString(&view, lines.join('\n'));
    view.show();
    // Pending events are handled before scrolling, with the view shown at 200 by 100 and holding
    // 100 lines of text.
    QCoreApplication::processEvents();
    UIWebViewQS::scrollToBottom(&view);
    QVERIFY(view.contentOffset().y() > 0);
    // The bottom is the vertical scroll bar's maximum.
    QCOMPARE(view.contentOffset().y(), view.verticalScrollBar()->maximum());
    const double before = view.zoomScale();
    // 300 w's under white-space: pre cannot wrap, so the page is wider than the 200-wide view and
    // zoomToFit must lower the scale.
    view.loadHtmlString("<p style=\"white-space: pre\">" + QString(300, 'w') + "</p>");
    UIWebViewQS::zoomToFit(&view);
    QVERIFY(view.zoomScale() < before); // a wide page is zoomed out to fit
}

QTEST_MAIN(TestUIWebViewQS)
#include "tst_UIWebViewQS.moc"
