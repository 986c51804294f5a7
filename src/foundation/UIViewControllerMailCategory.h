#pragma once

#include "platform/MailComposer.h"

#include <QString>

// Sending mail from a screen: the user's mail program through the mail composer, or a mailto:
// URL through the outgoing-URL guard when no composer is reachable.
namespace UIViewControllerMailCategory {

// address: the only recipient, or null for none. When the mail cannot be put in front of the
// user at all, the "Sorry!" alert says so.
void sendEmailTo(const QString &address, const QString &subject, const QString &body, bool html,
                 bool forceMailApp = false);
// Opens "mailto:<address>?subject=<subject>&body=<body>" with each of the three fully escaped (no
// address: "mailto:?…") through the guard. Answers whether it left the application.
bool launchMailAppOnDevice(const QString &address, const QString &subject, const QString &body);
// Hands the mail to the composer; its result reaches mailComposeController().
void displayComposerSheet(const QString &address, const QString &subject, const QString &body, bool html);
// Saved and any result above 3 are told in an "Email..." alert, failed (no mail program took the
// mail) in the "Sorry!" alert; cancelled and sent are not.
void mailComposeController(int result, const QString &error);
// The alert "Sorry!" / "This device is not configured to send email" / "Ok".
void showNotConfiguredAlert();

} // namespace UIViewControllerMailCategory
