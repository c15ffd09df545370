#pragma once

#include <QString>

namespace platform {

// Where the settings file of the executable at `exePath` lives: beside the
// executable (its name with ".ini") when that folder is writable, else the
// same file name in the user's configuration folder.
QString iniFilePath(const QString& exePath);

}  // namespace platform
