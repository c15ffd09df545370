#pragma once

#include <QString>

// Cuts the value of `key` out of a player answer or a message without parsing
// it into a tree. The mode selects the form: 0 XML parameter elements,
// 1/2/3/4 JSON pairs (with different ends), 5 "key:value," lists,
// 6 "key=value;" lists, 7 tag elements. A two-digit mode ending in 1 also
// cleans the value up. Gives the empty text when nothing is found.
QString Get_Param(const QString& text, const QString& key, int mode);

// "<" + tag + ">" + value + "</" + tag + ">". Note the order: value first.
QString Make_Tag(const QString& value, const QString& tag);
// The value of the first element `tag` in `text`, or the empty text.
QString Get_Tag(const QString& text, const QString& tag);

// Removes blanks and control characters at both ends.
QString Trim_Controls(const QString& text);
