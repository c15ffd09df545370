#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Where the program's settings file is read and where it is saved.
struct TIniLocation {
    QString usualPath;  // beside the executable: its name with ".ini"
    QString readPath;   // the file read at the start
    QString savePath;   // where every save goes
};

// What the choice of the location depends on.
struct TIniPlaces {
    QString beside;  // the file beside the executable
    QString config;  // the same name in the user's configuration folder
    // A save can replace the file beside the executable: the folder it ends
    // up in, after any links, can be written.
    bool besideSavable = false;
    QDateTime besideModified;  // invalid when there is no such file
    QDateTime configModified;  // likewise
};

// The file beside the executable, when a save can go there. Otherwise saves
// go to the user's configuration folder, and the start reads whichever of the
// two files exists, the newer when both do (the copy there is what the last
// save wrote, the file beside the executable one that was put there since).
TIniLocation chooseIniLocation(const TIniPlaces& places);

// The location for the executable at `exePath`, from the files as they are
// now. Makes the configuration folder when saves are to go there.
TIniLocation iniLocation(const QString& exePath);

// Where the settings file of the executable at `exePath` is saved.
QString iniFilePath(const QString& exePath);

}  // namespace platform
