#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

// A model object that a settings store can hold: it is stored as a wrapper dictionary naming its
// type and carrying its plain form. Inside a QVariant such an object is always held as
// std::shared_ptr<QSJsonableDefaults> (the base pointer, made with toVariant()), so that every
// conversion recognises it whatever its concrete type. A type is rebuilt only when it has been
// registered with QSJsonableRegistry under the name its jsonClassName() answers.
class QSJsonableDefaults
{
public:
    virtual ~QSJsonableDefaults() = default;

    // The name the type is registered under ("StreamMovie").
    virtual QString jsonClassName() const = 0;
    // The object's plain form, made only of property-list values.
    virtual QVariant proxyForJson() const = 0;

    static QVariant toVariant(std::shared_ptr<QSJsonableDefaults> object);
    // The object a variant holds, or null when it holds none.
    static std::shared_ptr<QSJsonableDefaults> fromVariant(const QVariant &value);
};

Q_DECLARE_METATYPE(std::shared_ptr<QSJsonableDefaults>)
