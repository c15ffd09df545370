#pragma once

#include <QString>

namespace platform {

// The text rules of desktop entries and the key files like them.

// A string value with its escapes (\\ \n \t \r, a leading blank as \s).
QString keyFileEscaped(const QString& text);
QString keyFileUnescaped(const QString& text);
// One argument of an Exec key: in double quotes, with "%" doubled since it
// starts a field code.
QString execArgument(const QString& argument);
// The program of an Exec line (its first argument), quotes and escapes undone.
QString execProgram(const QString& exec);

}  // namespace platform
