/*
 * Installs, finds and removes one context-menu entry, known by its verb, in the Nautilus, Nemo,
 * Dolphin and Thunar file managers. Each manager is a FileManager record of four functions in one
 * static list. The public functions walk that list: they write only for managers whose user
 * folders or files exist, but they remove and search in all of them. Every entry runs the action's
 * program on the selected path with the argument PLAY. Files go through QSaveFile, so a failed
 * write leaves the old file in place.
 */
#include "file_manager_actions.h"

#include "desktop_entry_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

bool isDir(const QString& path) { return QFileInfo(path).isDir(); }

// The program as one word of a command line that GLib splits (Nemo,
// Thunar) or a shell runs (the Nautilus script).
QString shellQuoted(const QString& text) { return u'\'' + QString(text).replace(u"'"_s, u"'\\''"_s) + u'\''; }

// Makes the parent folder, then writes through QSaveFile so that the target is replaced only on
// commit; scripts then get mode 0755. Returns false at the first step that fails.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        return false;
    }
    return !executable || QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                          QFile::ExeOther);
}

// A path that is no file counts as already removed, so removing an absent entry succeeds.
bool removeFile(const QString& path) { return !QFileInfo(path).isFile() || QFile::remove(path); }

// A missing or unreadable file reads as empty, which the callers treat as holding no entry.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One file manager: when it counts as present, and how `verb`'s entry is
// written, found and removed there.
struct FileManager {
    // present decides only whether write runs; remove and has are asked of every manager.
    std::function<bool()> present;
    std::function<bool(const QString& verb, const MenuAction& action)> write;
    std::function<bool(const QString& verb)> remove;
    std::function<bool(const QString& verb)> has;
};

// Nautilus: an executable script in its scripts folder, named as the menu
// shows it ("Scripts" submenu). It gets the selected names relative to the
// folder shown, which is its working folder. The marker line tells our
// scripts from the user's own.
QString nautilusScripts() { return dataHome() + u"/nautilus/scripts"_s; }
// The marker is matched together with its newlines, so verb PLAY does not match the marker of
// PLAYX.
QByteArray nautilusMarker(const QString& verb) { return "\n# qarn-entry: " + verb.toUtf8() + '\n'; }

QStringList nautilusScriptsOf(const QString& verb) {
    QStringList found;
    QDirIterator it(nautilusScripts(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Only the first 4096 bytes are searched; in a script written here the marker is on the
        // second line.
        if (file.open(QIODevice::ReadOnly) && file.read(4096).contains(nautilusMarker(verb))) {
            found << path;
        }
    }
    return found;
}

bool removeNautilus(const QString& verb) {
    bool ok = true;
    for (const QString& path : nautilusScriptsOf(verb)) {
        // remove is called before ok is tested, so each script is tried even after a failure; ok
        // ends false if any removal failed.
        ok = QFile::remove(path) && ok;
    }
    return ok;
}

bool writeNautilus(const QString& verb, const MenuAction& action) {
    // The caption becomes a file name, so slashes turn into dashes; an empty caption, or one that
    // starts with a dot and would make a hidden file, falls back to the verb.
    QString name = QString(action.caption).replace(u'/', u'-');
    if (name.isEmpty() || name.startsWith(u'.')) {
        name = verb;
    }
    // Relative names are made absolute against $PWD, the folder the script runs in, and each
    // selected item starts its own background process.
    const QByteArray script = "#!/bin/sh" + nautilusMarker(verb) + "# " +
                              QString(action.caption).replace(u'\n', u' ').toUtf8() +
                              ": each selected file or folder opens on the active player.\n"
                              "for f in \"$@\"; do\n"
                              "    case \"$f\" in\n"
                              "        /*) ;;\n"
                              "        *) f=\"$PWD/$f\" ;;\n"
                              "    esac\n"
                              "    " +
                              shellQuoted(action.program).toUtf8() +
                              " \"$f\" PLAY &\n"
                              "done\n";
    // Old scripts of the verb go first, so a changed caption leaves no second script behind; when
    // a removal fails, nothing is written.
    return removeNautilus(verb) && writeFile(nautilusScripts() + u'/' + name, script, true);
}

// Nemo: an action file; one selected file or folder, its path in double
// quotes in place of %F.
QString nemoAction(const QString& verb) { return dataHome() + u"/nemo/actions/"_s + verb.toLower() + u".nemo_action"_s; }

bool writeNemo(const QString& verb, const MenuAction& action) {
    const QString caption = keyFileEscaped(action.caption);
    // The program is shell-quoted, the whole Exec value is then escaped as a key-file string, and
    // %F is where the selected path goes.
    const QString text = u"[Nemo Action]\nName="_s + caption + u"\nComment="_s + caption + u"\nExec="_s +
                         keyFileEscaped(shellQuoted(action.program) + u" %F PLAY"_s) +
                         u"\nSelection=s\nExtensions=any;\nQuote=double\n"_s;
    return writeFile(nemoAction(verb), text.toUtf8(), false);
}

// Dolphin: a service menu for every file and folder (all/all). It is no
// application, so it is never a default; KIO takes it only when executable.
QString dolphinServiceMenu(const QString& verb) {
    return dataHome() + u"/kio/servicemenus/"_s + verb.toLower() + u".desktop"_s;
}

bool writeDolphin(const QString& verb, const MenuAction& action) {
    // Here the program is quoted by Exec-key rules rather than shell rules, then key-file escaped;
    // %f stands for one selected file.
    const QString text = u"[Desktop Entry]\nType=Service\nMimeType=all/all;\nActions=play;\n"
                         u"X-KDE-ServiceTypes=KonqPopupMenu/Plugin\nX-KDE-Priority=TopLevel\n\n"
                         u"[Desktop Action play]\nName="_s +
                         keyFileEscaped(action.caption) + u"\nIcon="_s + keyFileEscaped(action.icon) + u"\nExec="_s +
                         keyFileEscaped(execArgument(action.program) + u" %f PLAY"_s) + u'\n';
    return writeFile(dolphinServiceMenu(verb), text.toUtf8(), true);
}

// Thunar: one <action> among the user's custom actions in uca.xml, known
// by its unique id; the user's other actions stay as they are.
QString thunarActions() { return configHome() + u"/Thunar/uca.xml"_s; }
QString thunarId(const QString& verb) { return u"qarn-entry-"_s + verb; }

QRegularExpression thunarBlock(const QString& verb) {
    // Matches one whole action element whose unique-id is this verb's, written XML-escaped,
    // together with its indentation and final newline. The lookahead keeps a match from starting
    // in an earlier action and running into this one.
    return QRegularExpression(u"[ \\t]*<action>(?:(?!</action>).)*<unique-id>"_s +
                                  QRegularExpression::escape(thunarId(verb).toHtmlEscaped()) +
                                  u"</unique-id>.*?</action>[ \\t]*\\n?"_s,
                              QRegularExpression::DotMatchesEverythingOption);
}

bool writeThunar(const QString& verb, const MenuAction& action) {
    // Without the user's own file, Thunar reads the system's: start from it.
    QString text = QString::fromUtf8(readFile(thunarActions()));
    // The user's file comes first, then the system's copy found on the configuration search path,
    // and last an empty list of actions.
    if (text.isEmpty()) {
        const QString system = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, u"Thunar/uca.xml"_s);
        text = system.isEmpty() ? QString() : QString::fromUtf8(readFile(system));
    }
    if (text.trimmed().isEmpty()) {
        text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n"_s;
    }
    // An old block of the verb is removed first, so writing again replaces the entry instead of
    // adding a second one.
    text.remove(thunarBlock(verb));
    const qsizetype end = text.lastIndexOf(u"</actions>"_s);
    if (end < 0) {
        return false;  // not a file of custom actions: left alone
    }
    const QString caption = action.caption.toHtmlEscaped();
    // % is doubled because Thunar expands % codes in the command; %f is the selected path.
    const QString command = QString(shellQuoted(action.program)).replace(u"%"_s, u"%%"_s) + u" %f PLAY"_s;
    // Every text is XML-escaped, and the type tags together with range and patterns * let the
    // action show for folders and every kind of file.
    const QString block = u"<action>\n\t<icon>"_s + action.icon.toHtmlEscaped() + u"</icon>\n\t<name>"_s + caption +
                          u"</name>\n\t<submenu></submenu>\n\t<unique-id>"_s + thunarId(verb).toHtmlEscaped() +
                          u"</unique-id>\n\t<command>"_s + command.toHtmlEscaped() +
                          u"</command>\n\t<description>"_s + caption +
                          u"</description>\n\t<range>*</range>\n\t<patterns>*</patterns>\n"
                          u"\t<directories/>\n\t<audio-files/>\n\t<image-files/>\n\t<other-files/>\n"
                          u"\t<text-files/>\n\t<video-files/>\n</action>\n"_s;
    // Inserted just before the last </actions>, so it becomes the last action.
    text.insert(end, block);
    return writeFile(thunarActions(), text.toUtf8(), false);
}

bool hasThunar(const QString& verb) {
    return QString::fromUtf8(readFile(thunarActions())).contains(thunarBlock(verb));
}

bool removeThunar(const QString& verb) {
    // With no block of the verb, the file is left untouched; a missing file counts as done too.
    if (!hasThunar(verb)) {
        return true;
    }
    const QString text = QString::fromUtf8(readFile(thunarActions())).remove(thunarBlock(verb));
    return writeFile(thunarActions(), text.toUtf8(), false);
}

const QList<FileManager>& fileManagers() {
    // Built once, on the first call. Dolphin counts as present when any one of its configuration
    // file, data folder or service-menu folder exists.
    static const QList<FileManager> managers{
        {[] { return isDir(dataHome() + u"/nautilus"_s); }, writeNautilus, removeNautilus,
         [](const QString& verb) { return !nautilusScriptsOf(verb).isEmpty(); }},
        {[] { return isDir(dataHome() + u"/nemo"_s); }, writeNemo,
         [](const QString& verb) { return removeFile(nemoAction(verb)); },
         [](const QString& verb) { return QFileInfo(nemoAction(verb)).isFile(); }},
        {[] {
             return QFileInfo(configHome() + u"/dolphinrc"_s).isFile() || isDir(dataHome() + u"/dolphin"_s) ||
                    isDir(dataHome() + u"/kio/servicemenus"_s);
         },
         writeDolphin, [](const QString& verb) { return removeFile(dolphinServiceMenu(verb)); },
         [](const QString& verb) { return QFileInfo(dolphinServiceMenu(verb)).isFile(); }},
        {[] { return isDir(configHome() + u"/Thunar"_s); }, writeThunar, removeThunar, hasThunar},
    };
    return managers;
}

}  // namespace

bool anyFileManagerPresent() {
    for (const FileManager& manager : fileManagers()) {
        if (manager.present()) {
            return true;
        }
    }
    return false;
}

bool writeFileManagerActions(const QString& verb, const MenuAction& action) {
    bool ok = true;
    for (const FileManager& manager : fileManagers()) {
        if (manager.present()) {
            // Each present manager is tried even after another fails; the result is false if any
            // write failed, and true when no manager is present.
            ok = manager.write(verb, action) && ok;
        }
    }
    return ok;
}

bool removeFileManagerActions(const QString& verb) {
    bool ok = true;
    for (const FileManager& manager : fileManagers()) {
        // Removal is asked of every manager, present or not, so an entry still goes when its
        // manager's folder check no longer holds.
        ok = manager.remove(verb) && ok;
    }
    return ok;
}

bool hasFileManagerAction(const QString& verb) {
    for (const FileManager& manager : fileManagers()) {
        if (manager.has(verb)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
