#pragma once

#include <QString>
#include <QVariant>

// The small XML writer of the ready-made dictionary responses.
namespace xmlCategory {

// A string or number: "<name>text</name>" with the text escaped. A dictionary: "<name>\n", each
// entry's XML under its key followed by "\n" (entries of other kinds write only the "\n"), then
// "</name>". An array: each element's XML under the same name followed by "\n", with no enclosing
// element. Anything else writes nothing. Names are reduced to valid element names.
QString xmlRepresentationIn(const QVariant &value, const QString &elementName);

} // namespace xmlCategory
