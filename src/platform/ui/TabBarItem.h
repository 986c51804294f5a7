#pragma once

#include "platform/ui/Image.h"

#include <QObject>
#include <QString>

// One item of a TabBar: a title, an image, a tag and a badge (a short text in a red bubble
// over the item's top right; null shows none). Main thread only.
class TabBarItem : public QObject
{
    Q_OBJECT
public:
    TabBarItem(const QString &title, const Image &image, int tag, QObject *parent = nullptr);

    QString title() const { return title_; }
    Image image() const { return image_; }
    int tag() const { return tag_; }
    QString badgeValue() const { return badge_; }
    void setBadgeValue(const QString &badge);

signals:
    void changed();

private:
    QString title_;
    Image image_;
    int tag_;
    QString badge_;
};
