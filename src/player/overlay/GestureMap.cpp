/*
 * Reads and writes the gesture-to-action map kept in QSCloudDefaults under one key, and describes
 * gestures from a fixed table. The map's keys are gesture codes as decimal strings and its values
 * are action codes stored as 64-bit integers. Every write replaces the whole stored map. Names and
 * icons come from a linear search of the table. Two- and three-finger swipes are named by joining
 * a finger-count prefix to the lower-cased swipe name.
 */
#include "player/overlay/GestureMap.h"

#include "foundation/QSCloudDefaults.h"

#include <QCoreApplication>

namespace {
struct GestureInfo
{
    int code;
    const char *name; // a full name, or the swipe name for 2- and 3-finger swipes
    int fingers;      // 2 or 3: named "%@ %@" of "2 finger"/"3 finger" and the lower-cased swipe name
    const char *icon;
};

constexpr GestureInfo kGestures[] = {
    {1, "Tap", 1, "tap.png"},
    {2, "Double tap", 1, "doubleTap.png"},
    {3, "2 finger tap", 1, "2tap.png"},
    {4, "3 finger tap", 1, "3tap.png"},
    {10, "Swipe left", 1, "left.png"},
    {11, "Swipe right", 1, "right.png"},
    {12, "Swipe down", 1, "down.png"},
    {13, "Swipe up", 1, "up.png"},
    {14, "Swipe left", 2, "2left.png"},
    {15, "Swipe right", 2, "2right.png"},
    {16, "Swipe down", 2, "2down.png"},
    {17, "Swipe up", 2, "2up.png"},
    {18, "Swipe left", 3, "3left.png"},
    {19, "Swipe right", 3, "3right.png"},
    {20, "Swipe down", 3, "3down.png"},
    {21, "Swipe up", 3, "3up.png"},
};

const GestureInfo *findGesture(int code)
{
    // A linear scan over the sixteen entries; codes not in the table, such as 5 to 9, give null.
    for (const GestureInfo &g : kGestures)
        if (g.code == code)
            return &g;
    return nullptr;
}

QString localized(const char *text)
{
    return QCoreApplication::translate("GesturesViewController", text);
}
} // namespace

int GestureMap::actionForGesture(int gesture)
{
    const QVariantMap map = QSCloudDefaults::objectForKey(QString::fromLatin1(kGestureActionsKey)).toMap();
    // A missing key, or a stored map that is not a map, yields 0; so does a value that does not
    // convert to a number.
    return map.value(QString::number(gesture), 0).toInt();
}

QVariantMap GestureMap::defaultGestureMap()
{
    // TwoFingerTap, ThreeFingerTap and ThreeFingerSwipeRight have no default and stay absent from
    // the map, so they read as action 0.
    static const std::pair<int, int> defaults[] = {
        {Tap, 2},                  // show / hide controls
        {DoubleTap, 3},            // play / pause
        {SwipeLeft, 100},          // smart seek backwards
        {SwipeRight, 101},         // smart seek forwards
        {SwipeDown, 304},          // volume -10
        {SwipeUp, 305},            // volume +10
        {TwoFingerSwipeLeft, 112}, // skip -5 minutes
        {TwoFingerSwipeRight, 113},
        {TwoFingerSwipeDown, 200}, // slower
        {TwoFingerSwipeUp, 201},   // faster
        {ThreeFingerSwipeLeft, 4}, // go to start
        {ThreeFingerSwipeDown, 202}, // darker
        {ThreeFingerSwipeUp, 203},   // brighter
    };
    QVariantMap map;
    for (const auto &[gesture, action] : defaults)
        map.insert(QString::number(gesture), qint64(action));
    return map;
}

void GestureMap::resetGestures()
{
    QSCloudDefaults::setObject(defaultGestureMap(), QString::fromLatin1(kGestureActionsKey));
}

QString GestureMap::stringForGesture(int gesture)
{
    const GestureInfo *g = findGesture(gesture);
    if (!g)
        return {};
    if (g->fingers == 1)
        return localized(g->name);
    const QString fingers = localized(g->fingers == 2 ? "2 finger" : "3 finger");
    // Example: gesture 15 joins the translated "2 finger" with the lower-cased "Swipe right",
    // giving "2 finger swipe right" in English.
    return QStringLiteral("%1 %2").arg(fingers, localized(g->name).toLower());
}

QString GestureMap::iconForGesture(int gesture)
{
    const GestureInfo *g = findGesture(gesture);
    return g ? QString::fromLatin1(g->icon) : QString();
}

int GestureMap::pairedGesture(int gesture)
{
    // Only swipes pair, taps and unknown codes give 0; with left and down on even codes, 10 pairs
    // with 11 and 21 with 20.
    if (gesture < SwipeLeft || gesture > ThreeFingerSwipeUp)
        return 0;
    return gesture % 2 == 0 ? gesture + 1 : gesture - 1;
}

void GestureMap::setAction(int action, int gesture)
{
    const QString key = QString::fromLatin1(kGestureActionsKey);
    // A missing value converts to an empty map, so the first write starts a map holding only this
    // gesture.
    QVariantMap map = QSCloudDefaults::objectForKey(key).toMap();
    map.insert(QString::number(gesture), qint64(action));
    QSCloudDefaults::setObject(map, key);
}
