#pragma once

#include "platform/ui/LayoutConstraint.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

// Reads the platform's visual format language into constraints (not yet installed):
//   "H:|-(margin)-[a(>=40@750)]-[b]|", "V:[selfView(ideal@10)]".
// A run of views becomes one chain (with the edges it names); each size predicate of a view
// becomes a size constraint; a lone view with no edges gives its size constraints only. Constants
// are numbers or names from metrics; "-" alone is the standard gap (8 between views, 20 to an
// edge); views side by side ("[a][b]") touch. Predicates naming another view are not supported
// and are reported in error.
class VisualFormat
{
public:
    // False (with an error text) when the format cannot be read; constraints is then empty.
    static bool parse(const QString &format, const QVariantMap &metrics, const QMap<QString, QWidget *> &views,
                      LayoutConstraintList &constraints, QString *error = nullptr);
};
