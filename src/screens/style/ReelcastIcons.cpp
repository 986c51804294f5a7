#include "screens/style/ReelcastIcons.h"

#include "platform/ui/UiDevice.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <cmath>
#include <functional>

namespace ReelcastIcons {

namespace {

constexpr qreal side = 24;

struct Source
{
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    // Drawn where the style has no fitting icon.
    std::function<void(QPainter &)> paint;
    bool greyed = false;
};

// A globe: the outline, the equator and two meridians.
void globe(QPainter &painter)
{
    painter.setPen(QPen(UIColorReelcast2Styling::blueReelcast(), 1.8));
    painter.setBrush(Qt::NoBrush);
    const QRectF ball(2, 2, side - 4, side - 4);
    painter.drawEllipse(ball);
    painter.drawLine(QPointF(ball.left(), ball.center().y()), QPointF(ball.right(), ball.center().y()));
    painter.drawEllipse(QRectF(ball.center().x() - 4.5, ball.top(), 9, ball.height()));
}

// An open box seen from above: the Dropbox pick.
void box(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    auto diamond = [&painter](QPointF centre) {
        QPainterPath path;
        path.moveTo(centre + QPointF(0, -4));
        path.lineTo(centre + QPointF(5.5, 0));
        path.lineTo(centre + QPointF(0, 4));
        path.lineTo(centre + QPointF(-5.5, 0));
        path.closeSubpath();
        painter.drawPath(path);
    };
    diamond(QPointF(6.5, 6));
    diamond(QPointF(17.5, 6));
    diamond(QPointF(6.5, 14));
    diamond(QPointF(17.5, 14));
    diamond(QPointF(12, 19));
}

// A gear: a toothed wheel with a hole.
void gear(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    const QPointF centre(side / 2, side / 2);
    painter.save();
    painter.translate(centre);
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawRect(QRectF(-2, -11, 4, 5));
        painter.rotate(45);
    }
    painter.restore();
    QPainterPath wheel;
    wheel.addEllipse(centre, 7.5, 7.5);
    wheel.addEllipse(centre, 3, 3);
    painter.drawPath(wheel);
}

QPen line()
{
    return QPen(UIColorReelcast2Styling::blueReelcast(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A house: roof and walls with a door.
void house(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    QPainterPath outline;
    outline.moveTo(2, 12);
    outline.lineTo(12, 3);
    outline.lineTo(22, 12);
    painter.drawPath(outline);
    painter.drawPolyline(QPolygonF{QPointF(5, 10), QPointF(5, 21), QPointF(19, 21), QPointF(19, 10)});
    painter.drawRect(QRectF(10, 14, 4, 7));
}

// A disk drive: a flat case with a light.
void drive(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 7, 20, 11), 2.5, 2.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    painter.drawEllipse(QPointF(17.5, 12.5), 1.6, 1.6);
    painter.drawRect(QRectF(5, 11.5, 7, 2));
}

// A list: three bullets with their lines.
void list(QPainter &painter)
{
    painter.setPen(line());
    for (const qreal y : {6.0, 12.0, 18.0}) {
        painter.drawPoint(QPointF(4, y));
        painter.drawLine(QPointF(8, y), QPointF(21, y));
    }
}

// Up a level: an arrow rising from a bent stem.
void upLevel(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{QPointF(20, 20), QPointF(9, 20), QPointF(9, 5)});
    painter.drawPolyline(QPolygonF{QPointF(4, 10), QPointF(9, 4), QPointF(14, 10)});
}

// A movie on the helper: a play mark in a ring.
void remoteMovie(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    painter.drawPolygon(QPolygonF{QPointF(9.5, 7), QPointF(17.5, 12), QPointF(9.5, 17)});
}

// A movie kept on this computer: the play mark over a base line.
void localMovie(QPainter &painter)
{
    painter.setPen(line());
    painter.drawLine(QPointF(3, 21), QPointF(21, 21));
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    painter.drawPolygon(QPolygonF{QPointF(7, 3), QPointF(19, 10.5), QPointF(7, 18)});
}

// Copy down: an arrow onto a tray.
void download(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(12, 3), QPointF(12, 15));
    painter.drawPolyline(QPolygonF{QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)});
    painter.drawPolyline(QPolygonF{QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)});
}

// A five-pointed star: a favourite folder.
void star(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? 4.5 : 10.5;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        points << QPointF(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
    }
    painter.drawPolygon(points);
}

// A closed envelope: the news.
void envelope(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(3, 6, 18, 12));
    painter.drawPolyline(QPolygonF{QPointF(3, 6), QPointF(12, 13), QPointF(21, 6)});
}

// A luggage tag with its hole.
void tag(QPainter &painter)
{
    painter.setPen(line());
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF{QPointF(3, 12), QPointF(9, 5), QPointF(21, 5), QPointF(21, 19), QPointF(9, 19)});
    painter.drawEllipse(QPointF(10, 12), 1.5, 1.5);
}

// A tag with a plus: a new tag.
void newTag(QPainter &painter)
{
    tag(painter);
    painter.drawLine(QPointF(14, 12), QPointF(19, 12));
    painter.drawLine(QPointF(16.5, 9.5), QPointF(16.5, 14.5));
}

const QHash<QString, Source> &table()
{
    static const QHash<QString, Source> sources = [] {
        QHash<QString, Source> t;
        t.insert(QStringLiteral("750-home"), {QStyle::SP_CustomBase, house});
        t.insert(QStringLiteral("qs_drive"), {QStyle::SP_CustomBase, drive});
        t.insert(QStringLiteral("729-top-list"), {QStyle::SP_CustomBase, list});
        t.insert(QStringLiteral("715-globe"), {QStyle::SP_CustomBase, globe});
        t.insert(QStringLiteral("207-dropbox"), {QStyle::SP_CustomBase, box});
        t.insert(QStringLiteral("1258-dropbox"), {QStyle::SP_CustomBase, box});
        t.insert(QStringLiteral("912-gears"), {QStyle::SP_CustomBase, gear});
        t.insert(QStringLiteral("computer"), {QStyle::SP_ComputerIcon, {}});
        t.insert(QStringLiteral("computer_grey"), {QStyle::SP_ComputerIcon, {}, true});
        t.insert(QStringLiteral("724-info"), {QStyle::SP_MessageBoxInformation, {}});
        t.insert(QStringLiteral("739-question"), {QStyle::SP_MessageBoxQuestion, {}});
        t.insert(QStringLiteral("folder"), {QStyle::SP_DirIcon, {}});
        t.insert(QStringLiteral("folder-up"), {QStyle::SP_CustomBase, upLevel});
        t.insert(QStringLiteral("folder-library"), {QStyle::SP_DirOpenIcon, {}});
        t.insert(QStringLiteral("folder-network"), {QStyle::SP_DriveNetIcon, {}});
        t.insert(QStringLiteral("movie"), {QStyle::SP_MediaPlay, {}});
        t.insert(QStringLiteral("dvd"), {QStyle::SP_DriveDVDIcon, {}});
        t.insert(QStringLiteral("diskImage"), {QStyle::SP_DriveCDIcon, {}});
        t.insert(QStringLiteral("alert"), {QStyle::SP_MessageBoxWarning, {}});
        t.insert(QStringLiteral("unknown"), {QStyle::SP_FileIcon, {}});
        t.insert(QStringLiteral("remoteMovie"), {QStyle::SP_CustomBase, remoteMovie});
        t.insert(QStringLiteral("localMovie"), {QStyle::SP_CustomBase, localMovie});
        t.insert(QStringLiteral("download"), {QStyle::SP_CustomBase, download});
        t.insert(QStringLiteral("711-trash"), {QStyle::SP_TrashIcon, {}});
        t.insert(QStringLiteral("711-trash-small"), {QStyle::SP_TrashIcon, {}});
        t.insert(QStringLiteral("1241-play"), {QStyle::SP_MediaPlay, {}});
        t.insert(QStringLiteral("703-download-small"), {QStyle::SP_CustomBase, download});
        t.insert(QStringLiteral("726-star"), {QStyle::SP_CustomBase, star});
        t.insert(QStringLiteral("730-envelope"), {QStyle::SP_CustomBase, envelope});
        t.insert(QStringLiteral("909-tags-small"), {QStyle::SP_CustomBase, tag});
        t.insert(QStringLiteral("tag_plus"), {QStyle::SP_CustomBase, newTag});
        t.insert(QStringLiteral("tag_save"), {QStyle::SP_DialogSaveButton, {}});
        t.insert(QStringLiteral("send"), {QStyle::SP_ArrowForward, {}});
        t.insert(QStringLiteral("Quality"), {QStyle::SP_DesktopIcon, {}});
        t.insert(QStringLiteral("Advanced"), {QStyle::SP_CustomBase, gear});
        t.insert(QStringLiteral("Subtitle"), {QStyle::SP_FileDialogContentsView, {}});
        t.insert(QStringLiteral("AudioTrack"), {QStyle::SP_MediaVolume, {}});
        return t;
    }();
    return sources;
}

QString key(const QString &name)
{
    QString k = name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
    if (k.endsWith(QLatin1String("-selected")))
        k.chop(9);
    return k;
}

QHash<QString, Image> &cache()
{
    static QHash<QString, Image> images;
    return images;
}

} // namespace

Image named(const QString &name)
{
    const QString k = key(name);
    const auto source = table().constFind(k);
    if (source == table().constEnd() || !qApp)
        return Image();
    const qreal scale = UiDevice::screenScale();
    const QString cacheKey = k + QLatin1Char('@') + QString::number(scale);
    if (auto cached = cache().constFind(cacheKey); cached != cache().constEnd())
        return *cached;
    Image image;
    if (source->paint) {
        image = Image::drawn(QSizeF(side, side), source->paint);
    } else {
        const QIcon icon = QApplication::style()->standardIcon(source->standard);
        const int pixels = qRound(side * scale);
        const QPixmap pixmap =
            icon.pixmap(QSize(pixels, pixels), 1.0, source->greyed ? QIcon::Disabled : QIcon::Normal);
        if (!pixmap.isNull())
            image = Image(pixmap.toImage(), scale);
    }
    cache().insert(cacheKey, image);
    return image;
}

QStringList names()
{
    QStringList all = table().keys();
    for (QString &name : all)
        name += QStringLiteral(".png");
    all.sort();
    return all;
}

void install()
{
    Image::setFallback([](const QString &name) { return named(name); });
}

void uninstall()
{
    Image::setFallback({});
}

} // namespace ReelcastIcons
