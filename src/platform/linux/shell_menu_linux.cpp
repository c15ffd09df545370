// The context-menu entry on Linux: offered by each common file manager
// through its own mechanism for such entries (see file_manager_actions.h),
// never as an application, so that the program cannot become the default
// opener of folders or media files. The verb's caption, icon and command are
// kept in a record of the program's own ($XDG_DATA_HOME/qarn/VERB.menu-entry,
// key-file text); publish() writes the file managers' entries from it.
//
// Older versions made the entry a desktop entry in the applications folder
// that listed media types and folders, which GIO could pick as the default
// application; such an entry counts as the verb's and goes whenever the
// entry is written or removed.

#include "shell_menu.h"

#include "desktop_entry_text.h"
#include "file_manager_actions.h"
#include "provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const QString kGroup = u"[Desktop Entry]"_s;
const QString kName = u"Name"_s;
const QString kIcon = u"Icon"_s;
const QString kExec = u"Exec"_s;

// A record holds only the verb's three values.
const QStringList kSkeleton{kGroup};

// A file manager's menu shows no access keys: "&&" stands for "&", a lone "&" goes.
QString withoutAccessKey(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// The entry an older version wrote, when it is one: it runs "... %f PLAY".
QString legacyEntryPath(const QString& verb) { return dataHome() + u"/applications/"_s + verb + u".desktop"_s; }

bool hasLegacyEntry(const QString& verb) {
    QFile file(legacyEntryPath(verb));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(" %f PLAY");
}

// Removes an older version's entry; true when none is left.
bool removeLegacyEntry(const QString& verb) {
    if (!hasLegacyEntry(verb)) {
        return true;
    }
    if (!QFile::remove(legacyEntryPath(verb))) {
        return false;
    }
    // The folder's MIME cache still names it until it is refreshed.
    const QString tool = QStandardPaths::findExecutable(u"update-desktop-database"_s);
    if (!tool.isEmpty()) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(tool, {dataHome() + u"/applications"_s});
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    return true;
}

class FileManagerMenu final : public ShellMenu {
public:
    // Where the entries live: the file managers the user has. None can be
    // made by the program.
    bool hasRoot() const override { return anyFileManagerPresent(); }
    bool createRoot() override { return false; }

    bool hasVerb(const QString& verb) const override {
        return QFileInfo(entryPath(verb)).isFile() || hasLegacyEntry(verb) || hasFileManagerAction(verb);
    }
    bool createVerb(const QString& verb) override { return writeLines(verb, kSkeleton); }
    bool removeVerb(const QString& verb) override {
        if (!hasVerb(verb)) {
            return false;
        }
        const bool record = !QFileInfo(entryPath(verb)).isFile() || QFile::remove(entryPath(verb));
        const bool actions = removeFileManagerActions(verb);
        return removeLegacyEntry(verb) && actions && record;
    }

    bool hasCommand(const QString& verb) const override {
        QStringList lines;
        return readLines(verb, &lines) && findKey(lines, kExec) >= 0;
    }
    bool createCommand(const QString& verb) override { return setKey(verb, kExec, QString()); }
    bool removeCommand(const QString& verb) override {
        QStringList lines;
        if (!readLines(verb, &lines)) {
            return false;
        }
        const qsizetype line = findKey(lines, kExec);
        if (line < 0) {
            return false;
        }
        lines.removeAt(line);
        return writeLines(verb, lines);
    }

    QString caption(const QString& verb) const override { return key(verb, kName); }
    bool setCaption(const QString& verb, const QString& caption) override {
        return setKey(verb, kName, keyFileEscaped(withoutAccessKey(caption)));
    }

    QString icon(const QString& verb) const override { return key(verb, kIcon); }
    bool setIcon(const QString& verb, const QString& executable) override {
        // The picture that ships beside the executable, named after it.
        const QFileInfo exe(executable);
        return setKey(verb, kIcon,
                      keyFileEscaped(QDir(exe.absolutePath()).filePath(exe.completeBaseName() + u".png"_s)));
    }

    QString command(const QString& verb) const override { return key(verb, kExec); }
    bool setCommand(const QString& verb, const QString& executable) override {
        return setKey(verb, kExec, keyFileEscaped(execArgument(executable) + u" %f PLAY"_s));
    }

    // Writes the file managers' entries from a complete record; an older
    // version's entry goes then.
    bool publish(const QString& verb) override {
        const QString program = execProgram(command(verb));
        if (program.isEmpty()) {
            return true;  // nothing to offer
        }
        const bool written = writeFileManagerActions(verb, {caption(verb), icon(verb), program});
        return removeLegacyEntry(verb) && written;
    }

private:
    static QString entryPath(const QString& verb) { return dataHome() + u"/qarn/"_s + verb + u".menu-entry"_s; }

    static bool readLines(const QString& verb, QStringList* lines) {
        QFile file(entryPath(verb));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        *lines = QString::fromUtf8(file.readAll()).split(u'\n');
        if (!lines->isEmpty() && lines->last().isEmpty()) {
            lines->removeLast();
        }
        return true;
    }

    static bool writeLines(const QString& verb, const QStringList& lines) {
        if (!QDir().mkpath(QFileInfo(entryPath(verb)).absolutePath())) {
            return false;
        }
        QSaveFile file(entryPath(verb));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        return file.commit();
    }

    // The line of `name` inside the main group, or -1.
    static qsizetype findKey(const QStringList& lines, const QString& name) {
        bool inGroup = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.startsWith(u'[')) {
                inGroup = line == kGroup;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (inGroup && eq > 0 && QStringView(line).first(eq).trimmed() == name) {
                return i;
            }
        }
        return -1;
    }

    static QString key(const QString& verb, const QString& name) {
        QStringList lines;
        if (!readLines(verb, &lines)) {
            return {};
        }
        const qsizetype line = findKey(lines, name);
        if (line < 0) {
            return {};
        }
        const QString& text = lines[line];
        return keyFileUnescaped(text.sliced(text.indexOf(u'=') + 1).trimmed());
    }

    // Writes `name=value` (value already escaped) into the existing entry.
    static bool setKey(const QString& verb, const QString& name, const QString& value) {
        QStringList lines;
        if (!readLines(verb, &lines)) {
            lines = kSkeleton;  // the verb is there only as an older entry or a file manager's
        }
        const QString text = name + u'=' + value;
        const qsizetype line = findKey(lines, name);
        if (line >= 0) {
            lines[line] = text;
        } else {
            qsizetype group = lines.indexOf(kGroup);
            if (group < 0) {
                lines.prepend(kGroup);
                group = 0;
            }
            lines.insert(group + 1, text);
        }
        return writeLines(verb, lines);
    }
};

}  // namespace

template <>
std::unique_ptr<ShellMenu> makeNative<ShellMenu>() {
    return std::make_unique<FileManagerMenu>();
}

}  // namespace platform
