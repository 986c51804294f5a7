#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// What a server answered: the platform's HTTP URL response. statusCode 0 means no answer.
struct URLResponse
{
    QUrl url; // after redirects
    int statusCode = 0;
    QString mimeType;
    qint64 expectedContentLength = -1; // -1 when unknown
    QList<QPair<QByteArray, QByteArray>> allHeaderFields;

    bool isValid() const { return statusCode > 0; }
};
