#include "ini_location.h"

#include "durable_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

QDateTime modified(const QString& path) {
    const QFileInfo file(path);
    return file.exists() ? file.lastModified() : QDateTime();
}

}  // namespace

// Works out where the settings file is read and where it is saved. iniLocation gathers the facts
// about the file beside the executable and its namesake in the configuration folder into a
// TIniPlaces. chooseIniLocation decides from those facts alone, so the choice can be tried without
// touching any file. iniFilePath keeps only the save path.
TIniLocation chooseIniLocation(const TIniPlaces& places) {
    if (places.besideSavable) {
        return {places.beside, places.beside, places.beside};
    }
    const bool beside = places.besideModified.isValid();
    const bool config = places.configModified.isValid();
    // The file beside the executable is read only when it is strictly newer than the configuration
    // copy or the only one there; equal times read the configuration copy.
    const bool besideNewer = beside && (!config || places.besideModified > places.configModified);
    return {places.beside, besideNewer ? places.beside : places.config, places.config};
}

TIniLocation iniLocation(const QString& exePath) {
    const QFileInfo exe(exePath);
    const QString fileName = exe.completeBaseName() + u".ini"_s;
    TIniPlaces places;
    places.beside = QDir(exe.absolutePath()).filePath(fileName);
    places.config = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(fileName);
    const QString target = finalLinkTarget(places.beside);
    const QFileInfo folder(QFileInfo(target).absolutePath());
    // An empty target means the links loop or run too deep, so the file beside the executable
    // counts as not savable.
    places.besideSavable = !target.isEmpty() && folder.isDir() && folder.isWritable();
    places.besideModified = modified(places.beside);
    places.configModified = modified(places.config);
    const TIniLocation location = chooseIniLocation(places);
    if (location.savePath != places.beside) {
        QDir().mkpath(QFileInfo(location.savePath).absolutePath());
    }
    return location;
}

QString iniFilePath(const QString& exePath) { return iniLocation(exePath).savePath; }

}  // namespace platform
