/*
 * Turns one entry of the helper's folder listing into a row. itemWithDictionary checks the entry's
 * shape before the constructor reads it, and updateFiletypeFromDict maps the helper's type word to
 * an icon name in type_, or falls back to the path's extension. That icon name then decides
 * whether the row is listed, whether it plays, which image it shows and which path goes to the
 * player. compareItem and naturalCompare give the order Directory sorts rows in.
 */
#include "library/movies/BrowseItem.h"

#include "library/movies/MovieScreens.h"
#include "library/movies/NSStringFiletype.h"
#include "platform/Logger.h"

#include <QCoreApplication>

QS_FIXED_LOGGING(BrowseItem, 7)

namespace {

// Translates under the "BrowseItem" context, so a text compared against a result of this (as
// isLoading does) must match that context's translation.
QString localized(const char *text)
{
    return QCoreApplication::translate("BrowseItem", text);
}

// The network-status row's type, unlike the other types not an image file name.
const QString NetStatusType = QStringLiteral("folder-netStatus");
const QString AlertType = QStringLiteral("alert.png");

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

// Gives null for a non-map or when path, name or type is missing or not a string, so the
// constructor can read all three with toString unchecked.
std::shared_ptr<BrowseItem> BrowseItem::itemWithDictionary(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap map = entry.toMap();
    if (!isText(map.value(QStringLiteral("path"))) || !isText(map.value(QStringLiteral("name")))
        || !isText(map.value(QStringLiteral("type"))))
        return nullptr;
    return std::make_shared<BrowseItem>(map);
}

BrowseItem::BrowseItem(const QVariantMap &entry)
    : path_(entry.value(QStringLiteral("path")).toString())
    , jsonInfo_(entry)
{
    name_ = entry.value(QStringLiteral("name")).toString();
    updateFiletypeFromDict();
    // While the path is not "complete" the network-status row shows a scanning prompt instead of
    // the helper's name; once "complete" it keeps the name, and shouldBeDisplayed then hides it.
    if (type_ == NetStatusType && path_ != QLatin1String("complete"))
        name_ = localized("Scanning Network. Tap to refresh");
}

std::shared_ptr<BrowseItem> BrowseItem::itemWithMessage(const QString &message)
{
    auto item = std::make_shared<BrowseItem>();
    item->name_ = message;
    item->type_ = AlertType;
    return item;
}

// isFile_ is true only for the word "file"; "file" and any unknown word fall through to the
// extension lookup on path_. Example: type "dir" gives "folder.png", type "library" gives
// "folder-library.png".
void BrowseItem::updateFiletypeFromDict()
{
    const QString helperType = jsonInfo_.value(QStringLiteral("type")).toString();
    isFile_ = helperType == QLatin1String("file");
    if (helperType == QLatin1String("dvd"))
        type_ = QStringLiteral("dvd.png");
    else if (helperType == QLatin1String("library"))
        type_ = QStringLiteral("folder-library.png");
    else if (helperType == QLatin1String("network"))
        type_ = QStringLiteral("folder-network.png");
    else if (helperType == QLatin1String("networkStatus"))
        type_ = NetStatusType;
    else if (helperType == AlertType)
        type_ = AlertType;
    else if (helperType == QLatin1String("dir"))
        type_ = QStringLiteral("folder.png");
    else
        type_ = NSStringFiletype::filetypeFromPath(path_);
}

// Gives -1, 0 or 1. Example: "Ep 9" vs "ep 10": 'E' and 'e' fold equal, the spaces match, then
// digit runs "9" and "10" differ in length (1 < 2), so -1.
int BrowseItem::naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Compare by value: leading zeros aside, the longer run is the bigger number.
            QStringView da = QStringView(a).mid(i, ei - i);
            QStringView db = QStringView(b).mid(j, ej - j);
            // Leading zeros go but one digit stays, so "000" becomes "0"; "007" and "7" then
            // compare equal and both scans move past their runs.
            while (da.size() > 1 && da.front() == QLatin1Char('0'))
                da = da.mid(1);
            while (db.size() > 1 && db.front() == QLatin1Char('0'))
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            // Runs of equal length compare character by character, which here matches numeric
            // order.
            if (const int c = da.compare(db); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Case-folded code units are compared, with no locale rules.
        const QChar la = ca.toCaseFolded();
        const QChar lb = cb.toCaseFolded();
        if (la != lb)
            return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is a prefix of the other the shorter comes first: "a" before "a1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

int BrowseItem::compareItem(const BrowseItem &other) const
{
    // Every non-file row (folders, the up row, the DVD row) comes before files.
    if (isFile_ != other.isFile_)
        return isFile_ ? 1 : -1;
    // Within the same group an unnamed row sorts before named ones, and two unnamed rows tie.
    if (name_.isEmpty() || other.name_.isEmpty()) {
        if (name_.isEmpty() && other.name_.isEmpty())
            return 0;
        return name_.isEmpty() ? -1 : 1;
    }
    return naturalCompare(name_, other.name_);
}

bool BrowseItem::shouldBeDisplayed() const
{
    static const QStringList shown{QStringLiteral("folder.png"),         QStringLiteral("movie.png"),
                                   QStringLiteral("folder-library.png"), QStringLiteral("diskImage.png"),
                                   QStringLiteral("dvd.png"),            QStringLiteral("folder-network.png")};
    // The network-status row is listed only while scanning; alert rows and any type not in the
    // list are never listed.
    if (type_ == NetStatusType)
        return path_ != QLatin1String("complete");
    return shown.contains(type_);
}

bool BrowseItem::isLoading() const
{
    // True only for a message row whose text equals this file's translation of "Loading".
    return type_ == AlertType && name_ == localized("Loading");
}

QString BrowseItem::imageName() const
{
    // The up row's icon takes precedence over its type "folder.png".
    if (upItem_)
        return QStringLiteral("folder-up.png");
    if (isLoading())
        return QStringLiteral("QSCellActivityImage");
    return type_;
}

QString BrowseItem::selectedImageName() const
{
    // Example: "dvd.png" gives "dvd-selected.png"; "QSCellActivityImage" has no dot and gives
    // "QSCellActivityImage-selected.png"; a dot at index 0 is kept, so ".png" gives
    // ".png-selected.png".
    QString image = imageName();
    const qsizetype dot = image.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        image.truncate(dot);
    return image + QStringLiteral("-selected.png");
}

bool BrowseItem::playable() const
{
    return type_ == QLatin1String("movie.png") || type_ == QLatin1String("diskImage.png");
}

QString BrowseItem::pathForPlayVC() const
{
    if (type_ == QLatin1String("dvd.png") || type_ == QLatin1String("diskImage.png"))
        return QStringLiteral("dvdsimple:///") + path_;
    return path_;
}

void BrowseItem::playFromViewController(QObject *viewController)
{
    MovieScreens *screens = MovieScreens::current();
    // Locking is empty when no shared_ptr owns this row (say, a stack object); then nothing plays
    // and the error is logged.
    const auto self = weak_from_this().lock();
    if (!screens || !self) {
        QSLogError("no screens to play %@", path_);
        return;
    }
    screens->showPlayOptions(self, viewController);
}
