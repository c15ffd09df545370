// The context-menu entry as a freedesktop desktop entry in the user's
// applications folder ($XDG_DATA_HOME/applications, by default
// ~/.local/share/applications), named after the verb. File managers offer it
// ("Open With") for the media types it lists and for folders; GIO-based ones
// find it through the folder's MIME cache, which is refreshed after each
// change. It carries no NoDisplay: that also hides it from "Open With".

#include "shell_menu.h"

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

// What every entry carries besides the three values that the verb fills in.
const QStringList kSkeleton{
    kGroup,
    u"Type=Application"_s,
    u"Terminal=false"_s,
    // File managers match the types themselves (no wildcards): folders, files
    // of no known type, then the video, audio, playlist and disc image types
    // the players open.
    u"MimeType=inode/directory;application/octet-stream;"
    u"video/mp4;video/x-matroska;video/webm;video/x-msvideo;video/mpeg;video/mp2t;video/quicktime;"
    u"video/x-ms-wmv;video/x-flv;video/ogg;video/3gpp;video/3gpp2;video/dv;video/x-ogm+ogg;"
    u"video/x-theora+ogg;video/vnd.rn-realvideo;"
    u"audio/mpeg;audio/mp4;audio/aac;audio/flac;audio/ogg;audio/x-vorbis+ogg;audio/x-opus+ogg;audio/x-wav;"
    u"audio/x-ms-wma;audio/x-ape;audio/x-aiff;audio/x-dsf;audio/x-dff;audio/ac3;audio/vnd.dts;"
    u"audio/x-matroska;audio/x-musepack;audio/x-wavpack;"
    u"audio/x-mpegurl;application/vnd.apple.mpegurl;audio/x-scpls;application/x-cd-image;"_s,
};

// Escapes of the desktop entry's string values.
QString escapeValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                out += u"\\\\"_s;
                break;
            case u'\n':
                out += u"\\n"_s;
                break;
            case u'\t':
                out += u"\\t"_s;
                break;
            case u'\r':
                out += u"\\r"_s;
                break;
            default:
                out += c;
        }
    }
    if (out.startsWith(u' ')) {
        out.replace(0, 1, u"\\s"_s);
    }
    return out;
}

QString unescapeValue(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
            case u's':
                out += u' ';
                break;
            case u'n':
                out += u'\n';
                break;
            case u't':
                out += u'\t';
                break;
            case u'r':
                out += u'\r';
                break;
            default:
                out += next;
        }
    }
    return out;
}

// A desktop entry shows no access keys: "&&" stands for "&", a lone "&" goes.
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

// One argument of the Exec key, quoted by its rules; "%" is doubled since it
// starts a field code.
QString quoteExecArgument(const QString& argument) {
    QString out = u"\""_s;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            out += u'\\';
        } else if (c == u'%') {
            out += u'%';
        }
        out += c;
    }
    return out + u'"';
}

class DesktopEntryMenu final : public ShellMenu {
public:
    bool hasRoot() const override { return QFileInfo(root()).isDir(); }
    bool createRoot() override { return QDir().mkpath(root()); }

    bool hasVerb(const QString& verb) const override { return QFileInfo(entryPath(verb)).isFile(); }
    bool createVerb(const QString& verb) override { return writeLines(verb, kSkeleton); }
    bool removeVerb(const QString& verb) override { return hasVerb(verb) && QFile::remove(entryPath(verb)); }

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
        return setKey(verb, kName, escapeValue(withoutAccessKey(caption)));
    }

    QString icon(const QString& verb) const override { return key(verb, kIcon); }
    bool setIcon(const QString& verb, const QString& executable) override {
        // The picture that ships beside the executable, named after it.
        const QFileInfo exe(executable);
        return setKey(verb, kIcon, escapeValue(QDir(exe.absolutePath()).filePath(exe.completeBaseName() + u".png"_s)));
    }

    QString command(const QString& verb) const override { return key(verb, kExec); }
    bool setCommand(const QString& verb, const QString& executable) override {
        return setKey(verb, kExec, escapeValue(quoteExecArgument(executable) + u" %f PLAY"_s));
    }

    void publish() override {
        // The desktop database is the MIME cache of the folder; without the
        // tool the file managers that scan the entries themselves still work.
        const QString tool = QStandardPaths::findExecutable(u"update-desktop-database"_s);
        if (tool.isEmpty() || !hasRoot()) {
            return;
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(tool, {root()});
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    }

private:
    static QString root() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s;
    }
    static QString entryPath(const QString& verb) { return root() + u'/' + verb + u".desktop"_s; }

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
        return unescapeValue(text.sliced(text.indexOf(u'=') + 1).trimmed());
    }

    // Writes `name=value` (value already escaped) into the existing entry.
    static bool setKey(const QString& verb, const QString& name, const QString& value) {
        QStringList lines;
        if (!readLines(verb, &lines)) {
            return false;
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
    return std::make_unique<DesktopEntryMenu>();
}

}  // namespace platform
