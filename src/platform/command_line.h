#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

// The process's command-line arguments as the bytes it was given (the
// program's name first), so that a path whose name is no valid text in the
// locale still names its file.
QList<QByteArray> commandLineBytes();

}  // namespace platform
