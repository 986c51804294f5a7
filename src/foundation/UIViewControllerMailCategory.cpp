/*
 * Sends mail through the platform mail composer when it can send. Otherwise it falls back to
 * opening a mailto: URL, and shows the "Sorry!" alert when neither route works. The composer
 * reports its result to mailComposeController(), which decides which alert, if any, the user sees.
 */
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
    // The composer is skipped when forceMailApp is set or it cannot send; the alert appears only
    // when the mailto: URL could not be opened either.
    if (!forceMailApp && MailComposer::current().canSendMail())
        displayComposerSheet(address, subject, body, html);
    else if (!launchMailAppOnDevice(address, subject, body))
        showNotConfiguredAlert();
}

void showNotConfiguredAlert()
{
    // Only the title is translated; the message and button are fixed English.
    QSBlockAlertView::alertWithTitle(QCoreApplication::translate("UIViewControllerMailCategory", "Sorry!"),
                                     QStringLiteral("This device is not configured to send email"),
                                     QStringLiteral("Ok"))
        ->show();
}

bool launchMailAppOnDevice(const QString &address, const QString &subject, const QString &body)
{
    // No address leaves the recipient empty rather than writing "(null)".
    const QString text = qsFormat("mailto:%@?subject=%@&body=%@", NSStringQS::fullyEscapedStringForUrl(address),
                                  NSStringQS::fullyEscapedStringForUrl(subject),
                                  NSStringQS::fullyEscapedStringForUrl(body));
    // Strict parsing means the escaped parts must already be valid URL characters.
    return UIApplicationQSExtension::extensionOpenURL(QUrl(text, QUrl::StrictMode));
}

void displayComposerSheet(const QString &address, const QString &subject, const QString &body, bool html)
{
    MailDraft draft;
    // The check is for null, not empty, so an empty address still becomes a recipient.
    if (!address.isNull())
        draft.recipients << address;
    draft.subject = subject;
    draft.body = body;
    draft.html = html;
    // The lambda passes the composer's enum result on as the int that mailComposeController()
    // takes.
    MailComposer::current().compose(draft, [](MailComposer::Result result, const QString &error) {
        mailComposeController(result, error);
    });
}

void mailComposeController(int result, const QString &error)
{
    QString message;
    switch (result) {
    // Cancelled and sent return without any alert.
    case MailComposer::Cancelled:
    case MailComposer::Sent:
        return;
    case MailComposer::Saved:
        message = QStringLiteral("Email saved");
        break;
    case MailComposer::Failed:
        // No mail program took the mail: the user is told as when none is set up at all.
        QSLogError("mail composition failed: %@", error);
        showNotConfiguredAlert();
        return;
    // Any other result value gets the generic "Email not sent" alert.
    default:
        message = QStringLiteral("Email not sent");
        break;
    }
    // Here only the button is translated; the title and message are fixed.
    QSBlockAlertView::alertWithTitle(QStringLiteral("Email..."), message,
                                     QCoreApplication::translate("UIViewControllerMailCategory", "Ok"))
        ->show();
}

} // namespace UIViewControllerMailCategory
