#pragma once

#include <QColor>
#include <QString>

// The set-up screen's texts and colours.
//
// The download page is the standard setting "QSSetupLinkAddress" (default
// "www.quellmoor.com/reelcast-helper").
class SetupStrings final
{
public:
    static inline const QString LinkAddressKey = QStringLiteral("QSSetupLinkAddress");
    static inline const QString DefaultLinkAddress = QStringLiteral("www.quellmoor.com/reelcast-helper");

    static QString linkAddress();
    static QString iPadTitle();
    static QString mainTitle();
    static QString firstLine();
    static QColor actionColour();
    static QColor textColour();

private:
    SetupStrings() = delete;
};
