#pragma once

#include <QList>
#include <QString>
#include <stdexcept>
#include <utility>

// Text that is not JSON (or nests deeper than a player's answer ever does).
class EJsonError : public std::runtime_error {
public:
    explicit EJsonError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A parsed JSON value that keeps the members of an object in document order
// (QJsonObject sorts them by name, which the Zidoo answer walk cannot use).
struct TJsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Null;
    QString text;  // a string's decoded text; a number's or literal's token as written
    QList<TJsonValue> items;
    QList<std::pair<QString, TJsonValue>> members;

    // Compact JSON text that parses back to this value: no blanks, a string in
    // double quotes with quotes, backslashes and control characters escaped,
    // objects as {pairs joined by ","}.
    QString toCompactText() const;
    // The compact text of one member: "name":value.
    static QString pairText(const QString& name, const TJsonValue& value);
};

// Parses `text` as one JSON value; throws EJsonError when it is not JSON.
TJsonValue Parse_Json(const QString& text);
