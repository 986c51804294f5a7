#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QVariant>

// Property-list values to and from a type-tagged JSON form, so that integers stay integers,
// booleans booleans, dates dates and data data across a file round trip.
// A value is a one-entry JSON object: {"string": "5"}, {"int": "5"} (decimal text, exact for 64
// bits), {"real": 0.5} (or "nan", "inf", "-inf"), {"bool": true}, {"data": "<base64>"},
// {"date": "2026-01-05T12:00:00.000Z"}, {"array": [...]}, {"dict": {...}}.
class PlistCodec
{
public:
    // The canonical form of a property-list value: integers as qint64, floats as double, dates in
    // UTC, string lists and hashes as QVariantList / QVariantMap, recursively. Nil stays nil.
    // Anything else that is not a property-list value (an invalid date, a nil inside a container)
    // gives nil and *ok = false.
    static QVariant normalized(const QVariant &value, bool *ok = nullptr);

    // value must be normalizable; nil encodes as JSON null.
    static QJsonValue encode(const QVariant &value);
    // Nil and *ok = false for anything encode() does not make.
    static QVariant decode(const QJsonValue &json, bool *ok = nullptr);

    // A compact byte form of one value (the keyed archive of the keychain items), and back.
    static QByteArray archive(const QVariant &value);
    static QVariant unarchive(const QByteArray &bytes, bool *ok = nullptr);
};
