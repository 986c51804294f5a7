#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

class QWidget;

// Answers about the device and the application, and the store pages.
namespace UIDeviceQS {

// The local network's IPv4 address in dotted form (NetworkInterfaces::localNetworkIPv4), or null.
QString wifiIPOrNull();
// wifiIPOrNull(), or "No WiFi IP address" (localised).
QString wifiIPDescription();

bool deviceHasRetinaDisplay();
// The tablet class of the device profile.
bool isIpad();
// The main screen's longer side is exactly 568 points.
bool isTallPhone();
// This platform offers everything the phone system gained up to version 8.
bool isIOS5Plus();
bool isIOS6Plus();
bool isIOS7Plus();
bool isIOS8Plus();
// A desktop process keeps running in the background.
bool supportsMultitasking();
// Whether a "tel://" URL could leave the application: never here.
bool supportsTelephony();
// A tablet, or a main screen scale of exactly 2.
bool supportsTVOut();

// "CFBundleDisplayName", else "CFBundleName".
QString appName();
// "<CFBundleShortVersionString> (<CFBundleVersion>)".
QString appVersion();
// The feedback block: "App", "Version", "Device", "iOS Version" and "Feedback date", with the
// extra entries over them, one "key : value" line each in key order, between the marker lines.
QString appInfo(const QVariantMap &extra);

// The store's web page of an application (https).
QUrl storePageURL(const QString &storeId);
// Opens that page through the guard.
void internalDownloadAppById(const QString &storeId);
void downloadAppById(const QString &storeId);
// The store sheet's way: a store load tagged with the affiliate token and campaign; when the
// load fails, logs it and opens the web page instead. The page opens outside, so nothing is
// presented from the screen.
void downloadAppById(const QString &storeId, QWidget *fromViewController);

} // namespace UIDeviceQS
