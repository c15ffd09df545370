#pragma once

#include <QString>

namespace platform {

// What the context-menu entry shows and runs.
struct MenuAction {
    QString caption;  // as shown, without an access key
    QString icon;     // a picture's path
    QString program;  // started with the clicked path and "PLAY"
};

// The context-menu entry through each common file manager's own mechanism
// for such entries: a Nautilus script, a Nemo action, a Dolphin service
// menu, a Thunar custom action. None of them is an application that could
// become the default for a file type. A file manager counts as present when
// its folder (or its settings file) exists in the user's data or config
// folder; the entry is written only for those.
bool anyFileManagerPresent();
// Writes `verb`'s entry for every file manager present; false when one of
// them could not be written.
bool writeFileManagerActions(const QString& verb, const MenuAction& action);
// Removes `verb`'s entry wherever it is; false when one could not go.
bool removeFileManagerActions(const QString& verb);
// Whether `verb`'s entry is there for any file manager.
bool hasFileManagerAction(const QString& verb);

}  // namespace platform
