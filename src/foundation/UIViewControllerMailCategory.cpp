#include "foundation/UIViewControllerMailCategory.h"

#include "foundation/NSStringQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIApplicationQSExtension.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QUrl>

QS_FIXED_LOGGING(UIViewControllerMailCategory, LogLevelDefault)

namespace UIViewControllerMailCategory {

void sendEmailTo(const QString &address, const QString &subject, const QString &body, bool html, bool forceMailApp)
{
    if (forceMailApp || !MailComposer::current().canSendMail())
        launchMailAppOnDevice(address, subject, body);
    else
        displayComposerSheet(address, subject, body, html);
}

bool launchMailAppOnDevice(const QString &address, const QString &subject, const QString &body)
{
    // No address leaves the recipient empty rather than writing "(null)".
    const QString text = qsFormat("mailto:%@?subject=%@&body=%@", NSStringQS::fullyEscapedStringForUrl(address),
                                  NSStringQS::fullyEscapedStringForUrl(subject),
                                  NSStringQS::fullyEscapedStringForUrl(body));
    return UIApplicationQSExtension::extensionOpenURL(QUrl(text, QUrl::StrictMode));
}

void displayComposerSheet(const QString &address, const QString &subject, const QString &body, bool html)
{
    MailDraft draft;
    if (!address.isNull())
        draft.recipients << address;
    draft.subject = subject;
    draft.body = body;
    draft.html = html;
    MailComposer::current().compose(draft, [](MailComposer::Result result, const QString &error) {
        mailComposeController(result, error);
    });
}

void mailComposeController(int result, const QString &error)
{
    QString message;
    switch (result) {
    case MailComposer::Cancelled:
    case MailComposer::Sent:
        return;
    case MailComposer::Saved:
        message = QStringLiteral("Email saved");
        break;
    case MailComposer::Failed:
        QSLogError("mail composition failed: %@", error);
        message = QStringLiteral("Email failed");
        break;
    default:
        message = QStringLiteral("Email not sent");
        break;
    }
    QSBlockAlertView::alertWithTitle(QStringLiteral("Email..."), message,
                                     QCoreApplication::translate("UIViewControllerMailCategory", "Ok"))
        ->show();
}

} // namespace UIViewControllerMailCategory
