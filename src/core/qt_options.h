#pragma once

#include <QStringList>

// The program's own arguments: `args` (the program name first) without the
// options that Qt's application objects take for themselves (-style fusion,
// -platform offscreen, --reverse, -stylesheet=x.qss ...), so that none of
// them counts as a media path. The road is chosen before any application
// object exists, so this reads them the way Qt will.
QStringList withoutQtOptions(const QStringList& args);
