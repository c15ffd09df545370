#pragma once

#include <QObject>
#include <QVariant>

// A small integer that a control or timer carries for the handler that owns
// its meaning (a held-down flag, a pending code, a mode). Kept in the object's
// "Tag" property, so that the switch helpers of the core reach it too.
inline int tagOf(const QObject* object) { return object->property("Tag").toInt(); }
inline void setTag(QObject* object, int tag) { object->setProperty("Tag", tag); }
