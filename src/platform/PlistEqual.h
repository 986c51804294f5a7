#pragma once

#include <QVariant>

// Property-list equality as the phone platform has it: a string never equals a number
// (Qt 6 says QVariant("5") == QVariant(5)), numbers compare by value whatever their type,
// containers compare element by element. Two invalid variants (nil) are equal.
bool plistEqual(const QVariant &a, const QVariant &b);
// True for bool, integer and floating types.
bool plistIsNumber(const QVariant &v);
