#include "playlist_writer.h"

#include "file_name_codec.h"
#include "helpers.h"
#include "log_router.h"
#include "module_trace.h"

#include <QCollator>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

class EPlayListError : public std::runtime_error {
public:
    explicit EPlayListError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString systemError(const QString& what) { return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno)); }

// Blanks and control characters at both ends go, as a trim does.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && text[end - 1].unicode() <= 0x20) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw EPlayListError(systemError(u"Cannot write the playlist"_s));
        }
        done += written;
    }
}

// Replaces `target` as a whole: the bytes go to a new file beside it, which
// then takes its name. On any failure the new file is removed.
void replaceFile(const QByteArray& target, const QByteArray& bytes) {
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const qsizetype slash = target.lastIndexOf('/');
        temporary = target.first(slash + 1) + '.' + target.sliced(slash + 1) + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        throw EPlayListError(systemError(u"Cannot create the playlist"_s));
    }
    try {
        writeAll(fd, bytes);
        if (::close(std::exchange(fd, -1)) != 0) {
            throw EPlayListError(systemError(u"Cannot write the playlist"_s));
        }
        if (::rename(temporary.constData(), target.constData()) != 0) {
            throw EPlayListError(systemError(u"Cannot replace the playlist"_s));
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.constData());
        throw;
    }
}

void orderEntries(QStringList& list, int order) {
    if (order == poShuffled) {
        for (qsizetype i = list.size() - 1; i >= 1; --i) {
            const auto j = qsizetype(QRandomGenerator::global()->bounded(quint64(i) + 1));
            list.swapItemsAt(i, j);
        }
        return;
    }
    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per entry: far cheaper than comparing the texts anew. Keys
    // of the lower-cased text, since not every collation backend's keys
    // honour the case setting that its comparisons do.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        keys.emplace_back(collator.sortKey(list[i].toLower()), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(list.size());
    for (const auto& key : keys) {
        sorted << list[key.second];
    }
    list = std::move(sorted);
}

}  // namespace

namespace {

QString relativeBelow(const QString& entry, const QString& prefix) {
    // Usual case: the folder stands once, at the start.
    QString relative = entry.startsWith(prefix) && entry.indexOf(prefix, prefix.size()) < 0
                           ? entry.sliced(prefix.size())
                           : QString(entry).remove(prefix);
    return relative.replace(u'/', u'\\');
}

}  // namespace

QString playListRelativePath(const QString& entry, const QString& folder) {
    return relativeBelow(entry, Add_Last_Char(folder, u'/'));
}

QString playListTitle(const QString& relativePath) {
    const qsizetype nameStart = relativePath.lastIndexOf(u'\\') + 1;
    const qsizetype dot = relativePath.lastIndexOf(u'.');
    if (dot < nameStart) {
        return trimBlanks(relativePath);
    }
    const QStringView extension = QStringView(relativePath).sliced(dot);
    if (relativePath.indexOf(extension) == dot) {  // usual case: only at the end
        return trimBlanks(relativePath.first(dot));
    }
    return trimBlanks(QString(relativePath).remove(extension.toString(), Qt::CaseSensitive));
}

bool playListPathStaysInside(const QString& relativePath) {
    if (relativePath.isEmpty() || relativePath.contains(u'\r') || relativePath.contains(u'\n')) {
        return false;
    }
    const QList<QStringView> parts = QStringView(relativePath).split(u'\\');
    return !parts.first().isEmpty() && !parts.contains(u".."_s);
}

QString Save2PlayList(QStringList& list, const QString& folder, const QString& fileName, int order, int kind) {
    Set_Module(u"Save2PlayList"_s, 0);
    Add_Log(u"begin: ["_s + folder + u"] ["_s + fileName + u"] ["_s + QString::number(list.size()) + u']');
    QString result;
    try {
        const bool m3u = kind == pkM3u;
        orderEntries(list, order);
        QString text = m3u ? u"#EXTM3U"_s + kCrLf : u"[playlist]"_s + kCrLf;
        const QString prefix = Add_Last_Char(folder, u'/');
        text.reserve(list.size() * (2 * (list.isEmpty() ? 0 : list.first().size()) + 24));
        qsizetype written = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString relative = relativeBelow(list[i], prefix);
            if (!playListPathStaysInside(relative)) {
                continue;
            }
            const QString title = playListTitle(relative);
            const QString number = QString::number(++written);
            // Appended piece by piece: no temporary text per entry.
            if (m3u) {
                text.append(u"#EXTINF:0,"_s).append(title).append(kCrLf).append(relative).append(kCrLf);
            } else {
                text.append(u"File"_s).append(number).append(u'=').append(relative).append(kCrLf);
                text.append(u"Title"_s).append(number).append(u'=').append(title).append(kCrLf);
            }
        }
        if (written > 0) {
            if (!m3u) {
                text += u"NumberOfEntries="_s + QString::number(written) + kCrLf + u"Version=2"_s + kCrLf;
            }
            const QString target = Add_Last_Char(folder, u'/') + fileName;
            replaceFile(encodeFileName(target), "\xEF\xBB\xBF" + encodeFileName(text));
            list.clear();
            result = target;
        }
    } catch (const std::exception& e) {
        Add_Log(u"Error: [909] ["_s + QString::fromStdString(e.what()) + u"] ["_s + folder + u']');
        result.clear();
    }
    Add_Log(u"End: ["_s + result + u']');
    return result;
}
