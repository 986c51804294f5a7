/*
 * Reads a format string in one left-to-right pass. Reader holds the text with its spaces removed,
 * a cursor, and the first error found. parse reads, in order: an optional H: or V: prefix, an
 * optional leading edge, then bracketed views, each with optional size predicates and a following
 * connection, then an optional trailing edge. Size predicates become size constraints right away.
 * The views, with the gap before each, are collected and turned into one chain constraint at the
 * end.
 */
#include "platform/ui/VisualFormat.h"

namespace {

constexpr double standardGap = 8;
constexpr double standardEdgeGap = 20;

struct Reader
{
    // Both are references, so a Reader must not outlive the string and map it reads.
    const QString &text;
    const QVariantMap &metrics;
    int pos = 0;
    QString error;

    bool atEnd() const { return pos >= text.size(); }
    // The null QChar at the end makes every comparison fail without a bounds check.
    QChar peek() const { return atEnd() ? QChar() : text.at(pos); }
    bool take(QChar c)
    {
        if (peek() == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool fail(const QString &why)
    {
        // Only the first failure is kept; outer callers that fail after an inner one, such as "bad
        // gap" after "bad number", do not replace the message.
        if (error.isEmpty())
            error = QStringLiteral("%1 at %2 in \"%3\"").arg(why).arg(pos).arg(text);
        return false;
    }
    QString name()
    {
        const int start = pos;
        // A name is letters, digits and underscores; an empty result means none was there.
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == QLatin1Char('_')))
            ++pos;
        return text.mid(start, pos - start);
    }
    // A number or a metric name.
    bool constant(double &value)
    {
        const int start = pos;
        if (peek().isDigit() || peek() == QLatin1Char('-') || peek() == QLatin1Char('.')) {
            ++pos;
            while (!atEnd() && (peek().isDigit() || peek() == QLatin1Char('.')))
                ++pos;
            bool ok = false;
            value = text.mid(start, pos - start).toDouble(&ok);
            return ok || fail(QStringLiteral("bad number"));
        }
        const QString key = name();
        if (key.isEmpty())
            return fail(QStringLiteral("constant expected"));
        if (!metrics.contains(key))
            return fail(QStringLiteral("unknown metric \"%1\"").arg(key));
        bool ok = false;
        value = metrics.value(key).toDouble(&ok);
        return ok || fail(QStringLiteral("metric \"%1\" is not a number").arg(key));
    }
    struct Predicate
    {
        LayoutConstraint::Relation relation = LayoutConstraint::Relation::Equal;
        double constant = 0;
        double priority = LayoutConstraint::required;
    };
    bool predicate(Predicate &p)
    {
        // With no operator the relation stays Equal, so "40" means ==40.
        if (text.mid(pos, 2) == QLatin1String("==")) {
            pos += 2;
        } else if (text.mid(pos, 2) == QLatin1String(">=")) {
            pos += 2;
            p.relation = LayoutConstraint::Relation::GreaterOrEqual;
        } else if (text.mid(pos, 2) == QLatin1String("<=")) {
            pos += 2;
            p.relation = LayoutConstraint::Relation::LessOrEqual;
        }
        if (!constant(p.constant))
            return false;
        // Without "@" the priority stays required.
        if (take(QLatin1Char('@')))
            return constant(p.priority);
        return true;
    }
    bool predicateList(QList<Predicate> &list)
    {
        do {
            Predicate p;
            if (!predicate(p))
                return false;
            list.append(p);
        } while (take(QLatin1Char(',')));
        return true;
    }
    // After a "-": "(list)-", "number-"/"name-", or nothing (the standard gap). Answers the gap.
    bool connection(double &gap, bool toEdge)
    {
        if (take(QLatin1Char('('))) {
            QList<Predicate> list;
            if (!predicateList(list) || !take(QLatin1Char(')')))
                return fail(QStringLiteral("bad gap"));
            if (!take(QLatin1Char('-')))
                return fail(QStringLiteral("\"-\" expected"));
            // Only the first predicate's constant becomes the gap; its relation and priority are
            // not carried into the chain.
            gap = list.first().constant;
            return true;
        }
        if (peek() == QLatin1Char('[') || peek() == QLatin1Char('|')) {
            // A bare "-" is the standard gap: 20 after the leading edge ("|-[a]") or before the
            // trailing one ("[a]-|"), and 8 between views ("[a]-[b]").
            gap = toEdge || peek() == QLatin1Char('|') ? standardEdgeGap : standardGap;
            return true;
        }
        // A plain gap such as the 10 in "[a]-10-[b]" or a metric name, which must be followed by
        // "-".
        double value = 0;
        if (!constant(value))
            return false;
        if (!take(QLatin1Char('-')))
            return fail(QStringLiteral("\"-\" expected"));
        gap = value;
        return true;
    }
};

} // namespace

bool VisualFormat::parse(const QString &format, const QVariantMap &metrics, const QMap<QString, QWidget *> &views,
                         LayoutConstraintList &constraints, QString *error)
{
    constraints.clear();
    QString text = format;
    // Spaces are dropped, so "[a] - [b]" reads the same as "[a]-[b]".
    text.remove(QLatin1Char(' '));
    Reader r{text, metrics, 0, {}};
    Qt::Orientation axis = Qt::Horizontal;
    // Without a prefix the axis is horizontal.
    if (text.startsWith(QLatin1String("H:"))) {
        r.pos = 2;
    } else if (text.startsWith(QLatin1String("V:"))) {
        axis = Qt::Vertical;
        r.pos = 2;
    }

    LayoutConstraintList sizes;
    QList<LayoutConstraint::Element> elements;
    // -1 means no edge; 0 means the views touch the edge.
    double leading = -1, trailing = -1;
    double pendingGap = 0;
    bool ok = true;
    if (r.take(QLatin1Char('|'))) {
        // A bare "|" pins the first view to the edge at 0; "|-" then reads the gap.
        leading = 0;
        if (r.take(QLatin1Char('-')))
            ok = r.connection(leading, true);
    }
    while (ok && r.take(QLatin1Char('['))) {
        const QString name = r.name();
        // An unknown name gives a null widget and stops the parse.
        QWidget *view = views.value(name);
        if (!view) {
            ok = r.fail(QStringLiteral("unknown view \"%1\"").arg(name));
            break;
        }
        if (r.take(QLatin1Char('('))) {
            QList<Reader::Predicate> list;
            if (!r.predicateList(list) || !r.take(QLatin1Char(')'))) {
                ok = r.fail(QStringLiteral("bad size of \"%1\" (sizes relative to views are not supported)").arg(name));
                break;
            }
            for (const auto &p : list)
                sizes.append(LayoutConstraint::size(view, axis, p.relation, p.constant, p.priority));
        }
        if (!r.take(QLatin1Char(']'))) {
            ok = r.fail(QStringLiteral("\"]\" expected"));
            break;
        }
        // The first view's gap is 0 because its distance from the edge is held in leading; later
        // views take the gap read after the previous view, and "[a][b]" leaves it at 0 so the
        // views touch.
        elements.append(LayoutConstraint::Element{view, elements.isEmpty() ? 0 : pendingGap});
        pendingGap = 0;
        if (r.take(QLatin1Char('-'))) {
            ok = r.connection(pendingGap, false);
            // In "[a]-12-|" the gap just read, 12, belongs to the trailing edge; the loop then
            // ends because '|' is not '['.
            if (ok && r.peek() == QLatin1Char('|')) {
                trailing = pendingGap;
            }
        }
    }
    if (ok && r.take(QLatin1Char('|'))) {
        // "[a]|" with no dash sets the trailing gap to 0.
        if (trailing < 0)
            trailing = 0;
    } else if (ok) {
        // Without a closing "|", no trailing edge is kept, even if a gap was read.
        trailing = -1;
    }
    // Leftovers such as the extra "]" in "[a]]" fail the parse.
    if (ok && !r.atEnd())
        ok = r.fail(QStringLiteral("unexpected text"));
    if (ok && elements.isEmpty())
        ok = r.fail(QStringLiteral("no view"));
    // On failure, constraints stays as cleared at the start.
    if (!ok) {
        if (error)
            *error = r.error;
        return false;
    }
    constraints = sizes;
    // "[a(40)]" alone gives only its size constraint, while "|[a]|" gives a chain with both edges
    // at 0.
    if (elements.size() > 1 || leading >= 0 || trailing >= 0)
        constraints.append(LayoutConstraint::chain(axis, elements, leading, trailing));
    return true;
}
