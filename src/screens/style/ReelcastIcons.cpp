/*
 * Turns image names into icons made at run time. A fixed table maps each name either to a painter
 * routine drawing on a 24-point square or to an icon-theme SVG, which is recoloured blue and can
 * be faded. named strips ".png" and "-selected" from the name, looks it up and caches the result
 * per name and screen scale. install makes named the Image fallback and hands unmatched names on
 * to ReelcastImages::drawn. Theme file lookups are cached by name as well, misses included;
 * neither cache has any locking.
 */
#include "screens/style/ReelcastIcons.h"

#include "platform/ui/UiDevice.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <cmath>
#include <functional>

namespace ReelcastIcons {

namespace {

// Every drawn icon below uses coordinates in this 24 by 24 square.
constexpr qreal side = 24;

// An entry is drawn when paint is set and themed otherwise; named checks paint first.
struct Source
{
    // A freedesktop icon name, looked up in the breeze theme.
    QString icon;
    // Drawn where the theme has no fitting icon.
    std::function<void(QPainter &)> paint;
    // Read only for themed entries; painted entries never consult it.
    bool greyed = false;
};

Source themed(const char *icon, bool greyed = false)
{
    return {QString::fromLatin1(icon), {}, greyed};
}

Source drawn(std::function<void(QPainter &)> paint)
{
    return {QString(), std::move(paint)};
}

// The breeze theme's file of an icon: the 22-point drawing where there is one (the size our icons
// are shown at), else the nearest other. Empty when the theme is not installed or lacks the icon.
QString themeFile(const QString &icon)
{
    // Misses are stored too, as empty strings, so a missing icon is searched for only once per
    // name.
    static QHash<QString, QString> found;
    if (const auto known = found.constFind(icon); known != found.constEnd())
        return *known;
    QString file;
    // Every data directory that holds the theme, in QStandardPaths order, with the user's own
    // directories first.
    const QStringList themes =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                                  QStandardPaths::LocateDirectory);
    static const QStringList contexts{QStringLiteral("actions"), QStringLiteral("places"), QStringLiteral("devices"),
                                      QStringLiteral("mimetypes"), QStringLiteral("status")};
    // Order of preference: 22 first, then the sizes nearest to it, then the symbolic folder.
    static const QStringList sizes{QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("32"),
                                   QStringLiteral("16"), QStringLiteral("48"), QStringLiteral("64"),
                                   QStringLiteral("symbolic")};
    // The loops always run to the end, but only the first existing file is kept. So an earlier
    // theme directory wins, then context order, then size order; if actions/22 and actions/24 both
    // exist, actions/22 is taken.
    for (const QString &theme : themes) {
        for (const QString &context : contexts) {
            for (const QString &size : sizes) {
                const QString candidate = theme + QLatin1Char('/') + context + QLatin1Char('/') + size + QLatin1Char('/') +
                                          icon + QStringLiteral(".svg");
                if (file.isEmpty() && QFileInfo::exists(candidate))
                    file = candidate;
            }
        }
    }
    found.insert(icon, file);
    return file;
}

// The theme's icon at the size and scale as a glyph in the theme blue, like the drawn icons (the
// theme's small icons are one-colour glyphs meant for recolouring), faded when the entry asks;
// null when missing.
Image themeIcon(const Source &source, qreal scale)
{
    const QString file = themeFile(source.icon);
    if (file.isEmpty())
        return Image();
    // Drawn straight from the file: the icon engine's plugin and caches cost a start more than
    // the few icons its first screen shows.
    QSvgRenderer svg(file);
    if (!svg.isValid())
        return Image();
    // The square in device pixels: 24 at scale 1, 36 at scale 1.5, 48 at scale 2.
    const int pixels = qRound(side * scale);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Centred at its own proportions, as the theme's icons are shown.
    QSizeF drawn = QSizeF(svg.defaultSize()).scaled(QSizeF(pixels, pixels), Qt::KeepAspectRatio);
    // An SVG without a usable default size fills the whole square.
    if (drawn.isEmpty())
        drawn = QSizeF(pixels, pixels);
    svg.render(&painter, QRectF(QPointF((pixels - drawn.width()) / 2, (pixels - drawn.height()) / 2), drawn));
    // SourceIn keeps the fill only where the glyph already has alpha, so each pixel turns blue at
    // its own coverage and the theme's colours are dropped.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), UIColorReelcast2Styling::blueReelcast());
    if (source.greyed) {
        // The not-connected look: the same glyph, faded.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 110));
    }
    painter.end();
    // The scale goes with the pixels, so the 48-pixel image at scale 2 stands for the same
    // 24-point icon.
    return Image(image, scale);
}

// A globe: the outline, the equator and two meridians.
void globe(QPainter &painter)
{
    painter.setPen(QPen(UIColorReelcast2Styling::blueReelcast(), 1.8));
    painter.setBrush(Qt::NoBrush);
    const QRectF ball(2, 2, side - 4, side - 4);
    // The ball spans 2 to 22 on both axes; the narrow ellipse below is 9 wide and full height, and
    // its two sides form the meridians.
    painter.drawEllipse(ball);
    painter.drawLine(QPointF(ball.left(), ball.center().y()), QPointF(ball.right(), ball.center().y()));
    painter.drawEllipse(QRectF(ball.center().x() - 4.5, ball.top(), 9, ball.height()));
}

// An open box seen from above: the Dropbox pick.
void box(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(UIColorReelcast2Styling::blueReelcast());
    // Each diamond is 11 wide and 8 tall around its centre; five of them make the box.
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
    // Eight teeth, 45 degrees apart, each 4 wide and reaching from radius 6 to 11; the wheel of
    // radius 7.5 drawn afterwards covers their inner ends.
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawRect(QRectF(-2, -11, 4, 5));
        painter.rotate(45);
    }
    painter.restore();
    QPainterPath wheel;
    wheel.addEllipse(centre, 7.5, 7.5);
    // A QPainterPath fills with the odd-even rule by default, so the inner circle is left as a
    // hole.
    wheel.addEllipse(centre, 3, 3);
    painter.drawPath(wheel);
}

QPen line()
{
    // Shared by the outline icons: 2 wide with round caps and joins, so points become dots and
    // corners are soft.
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
        // With the round-capped 2-wide pen, each point shows as a dot 2 across.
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
        // Ten points alternate between the outer radius 10.5 and the inner 4.5, 36 degrees apart,
        // starting straight up. So i=0 is (12, 2) and i=1 is about (14.6, 8.9). The centre sits at
        // y 12.5 to balance the star in the square.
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
    // tag leaves its line pen set, so the plus is drawn with the same stroke.
    tag(painter);
    painter.drawLine(QPointF(14, 12), QPointF(19, 12));
    painter.drawLine(QPointF(16.5, 9.5), QPointF(16.5, 14.5));
}

const QHash<QString, Source> &table()
{
    // Built once, on first use, by the immediately called lambda.
    static const QHash<QString, Source> sources = [] {
        QHash<QString, Source> t;
        t.insert(QStringLiteral("750-home"), drawn(house));
        t.insert(QStringLiteral("qs_drive"), drawn(drive));
        t.insert(QStringLiteral("729-top-list"), drawn(list));
        t.insert(QStringLiteral("715-globe"), drawn(globe));
        t.insert(QStringLiteral("207-dropbox"), drawn(box));
        // Several names may share one routine or theme icon; each name still gets its own cache
        // entry.
        t.insert(QStringLiteral("1258-dropbox"), drawn(box));
        t.insert(QStringLiteral("912-gears"), drawn(gear));
        t.insert(QStringLiteral("computer"), themed("computer"));
        // The same theme icon as "computer", faded by themeIcon.
        t.insert(QStringLiteral("computer_grey"), themed("computer", true));
        t.insert(QStringLiteral("724-info"), themed("dialog-information"));
        t.insert(QStringLiteral("739-question"), themed("dialog-question"));
        t.insert(QStringLiteral("folder"), themed("folder"));
        t.insert(QStringLiteral("folder-up"), drawn(upLevel));
        t.insert(QStringLiteral("folder-library"), themed("folder-open"));
        t.insert(QStringLiteral("folder-network"), themed("folder-network"));
        t.insert(QStringLiteral("movie"), themed("video-x-generic"));
        t.insert(QStringLiteral("dvd"), themed("media-optical-video"));
        t.insert(QStringLiteral("diskImage"), themed("application-x-cd-image"));
        t.insert(QStringLiteral("alert"), themed("dialog-warning"));
        t.insert(QStringLiteral("unknown"), themed("unknown"));
        t.insert(QStringLiteral("remoteMovie"), drawn(remoteMovie));
        t.insert(QStringLiteral("localMovie"), drawn(localMovie));
        t.insert(QStringLiteral("download"), drawn(download));
        t.insert(QStringLiteral("711-trash"), themed("edit-delete"));
        t.insert(QStringLiteral("711-trash-small"), themed("edit-delete"));
        t.insert(QStringLiteral("1241-play"), themed("media-playback-start"));
        t.insert(QStringLiteral("1242-pause"), themed("media-playback-pause"));
        t.insert(QStringLiteral("703-download"), themed("download"));
        // The small download variant is painted while the full-size one comes from the theme.
        t.insert(QStringLiteral("703-download-small"), drawn(download));
        t.insert(QStringLiteral("704-compose"), themed("document-edit"));
        t.insert(QStringLiteral("909-tags"), themed("tag"));
        t.insert(QStringLiteral("999-contact-card-2"), themed("view-pim-contacts"));
        t.insert(QStringLiteral("726-star"), drawn(star));
        t.insert(QStringLiteral("730-envelope"), drawn(envelope));
        t.insert(QStringLiteral("909-tags-small"), drawn(tag));
        t.insert(QStringLiteral("tag_plus"), drawn(newTag));
        t.insert(QStringLiteral("tag_save"), themed("document-save"));
        t.insert(QStringLiteral("send"), themed("document-send"));
        t.insert(QStringLiteral("Quality"), themed("speedometer"));
        t.insert(QStringLiteral("Advanced"), drawn(gear));
        t.insert(QStringLiteral("Subtitle"), themed("media-view-subtitles-symbolic"));
        t.insert(QStringLiteral("AudioTrack"), themed("audio-volume-high"));
        t.insert(QStringLiteral("1258-dropbox-blue"), drawn(box));
        t.insert(QStringLiteral("music"), themed("audio-x-generic"));
        t.insert(QStringLiteral("playlist"), themed("view-media-playlist"));
        t.insert(QStringLiteral("timer"), themed("chronometer"));
        // The player's controls.
        t.insert(QStringLiteral("PlayControl"), themed("media-playback-start"));
        t.insert(QStringLiteral("PauseControl"), themed("media-playback-pause"));
        t.insert(QStringLiteral("Previous"), themed("media-skip-backward"));
        t.insert(QStringLiteral("Next"), themed("media-skip-forward"));
        t.insert(QStringLiteral("Loop"), themed("media-playlist-repeat"));
        t.insert(QStringLiteral("LoopDisabled"), themed("media-playlist-repeat", true));
        t.insert(QStringLiteral("VolLess"), themed("audio-volume-low"));
        t.insert(QStringLiteral("VolMore"), themed("audio-volume-high"));
        t.insert(QStringLiteral("Airplay"), themed("video-television"));
        return t;
    }();
    return sources;
}

QString key(const QString &name)
{
    // "folder-selected.png" becomes "folder-selected" and then "folder" (9 characters chopped), so
    // selected variants get the same icon.
    QString k = name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
    if (k.endsWith(QLatin1String("-selected")))
        k.chop(9);
    return k;
}

QHash<QString, Image> &cache()
{
    // Keyed by table name plus scale, so a change of screen scale makes new images rather than
    // reusing old ones.
    static QHash<QString, Image> images;
    return images;
}

} // namespace

Image named(const QString &name)
{
    const QString k = key(name);
    const auto source = table().constFind(k);
    // Unknown names, and any call made before the application exists, return a null image that is
    // not cached.
    if (source == table().constEnd() || !qApp)
        return Image();
    const qreal scale = UiDevice::screenScale();
    // For example "folder@2" at scale 2.
    const QString cacheKey = k + QLatin1Char('@') + QString::number(scale);
    if (auto cached = cache().constFind(cacheKey); cached != cache().constEnd())
        return *cached;
    // Painted entries are drawn at the 24-point size through Image::drawn; themed ones are
    // rendered at device pixels by themeIcon.
    const Image image = source->paint ? Image::drawn(QSizeF(side, side), source->paint) : themeIcon(*source, scale);
    // Null results from a missing theme icon are cached as well, so they are not retried at this
    // scale.
    cache().insert(cacheKey, image);
    return image;
}

QStringList names()
{
    // The table's keys with ".png" added, sorted; the "-selected" forms that named also accepts
    // are not listed.
    QStringList all = table().keys();
    for (QString &name : all)
        name += QStringLiteral(".png");
    all.sort();
    return all;
}

void install()
{
    // Replaces whatever fallback was set before; names this module cannot make go on to
    // ReelcastImages::drawn.
    Image::setFallback([](const QString &name) {
        const Image icon = named(name);
        return icon.isNull() ? ReelcastImages::drawn(name) : icon;
    });
}

void uninstall()
{
    // An empty function clears the fallback.
    Image::setFallback({});
}

} // namespace ReelcastIcons
