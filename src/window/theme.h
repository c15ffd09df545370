#pragma once

#include <QString>

// Applies the visual style `name` to the whole running application.
// "Windows" (and the empty name) is the platform's own look. Returns false
// for a name that is not known; the look then stays as it is.
bool Apply_Theme(const QString& name);
