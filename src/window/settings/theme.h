#pragma once

#include <QString>
#include <QStringList>

// Applies the visual style `name` to the whole running application at once,
// every window included. "Windows" (and the empty name) is the platform's own
// look. Returns false for a name that is not known; the look then stays.
bool Apply_Theme(const QString& name);

// Every style name that Apply_Theme knows, "Windows" among them, sorted
// without regard to letter case.
QStringList Theme_Names();

// The name of the style in force: "Windows" until another was applied.
QString Active_Theme();
