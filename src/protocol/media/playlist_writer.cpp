#include "playlist_writer.h"

#include "file_name_codec.h"
#include "helpers.h"
#include "log_router.h"
#include "module_trace.h"
#include "playlist_file.h"
#include "shared_work.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Large lists are written in parts of this many entries, on at most this
// many threads.
constexpr qsizetype kEntriesPerPart = 2048;
constexpr int kWritingThreads = 4;

// The text of a title: without blanks and control characters at both ends.
QStringView trimmedView(QStringView text) {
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

// Blanks and control characters at both ends go, as a trim does.
QString trimBlanks(const QString& text) { return trimmedView(text).toString(); }

// One entry's sort key in the byte sort: its lower-cased bytes, at `first`
// in the keys' buffer; its place in the list decides between equal keys, as
// a stable sort does.
struct TByteKey {
    quint32 first = 0;
    quint32 length = 0;
    quint32 index = 0;
};

// Puts the entries of `list` into the order that `keys` give, in place: each
// cycle of the permutation is walked once.
void permute(QStringList& list, std::vector<TByteKey>& keys) {
    for (size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].index == start) {
            continue;
        }
        QString held = std::move(list[qsizetype(start)]);
        size_t place = start;
        while (keys[place].index != start) {
            const size_t from = keys[place].index;
            list[qsizetype(place)] = std::move(list[qsizetype(from)]);
            keys[place].index = quint32(place);
            place = from;
        }
        list[qsizetype(place)] = std::move(held);
        keys[place].index = quint32(place);
    }
}

// Sorts as the collator of the C locale does when every entry lies below
// `prefix` and the rest of its path is plain ASCII: that collator orders the
// lower-cased texts by their bytes, and the common prefix decides nothing,
// so the lower-cased rests are compared as bytes. The keys lie in one
// buffer, made and compared by the library's own bulk routines. Returns
// false (the list untouched) for any other list or locale.
bool sortAsciiInCLocale(QStringList& list, const QCollator& collator, const QString& prefix) {
    if (collator.locale().language() != QLocale::C || prefix.isEmpty() ||
        list.size() > std::numeric_limits<qint32>::max()) {
        return false;
    }
    qsizetype total = 0;
    for (const QString& entry : std::as_const(list)) {
        if (!entry.startsWith(prefix)) {
            return false;
        }
        total += entry.size() - prefix.size();
    }
    if (total > std::numeric_limits<qint32>::max()) {
        return false;
    }
    QByteArray bytes(total, Qt::Uninitialized);
    std::vector<TByteKey> keys(size_t(list.size()));
    quint32 at = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QStringView rest = QStringView(list.at(i)).sliced(prefix.size());
        if (!QtPrivate::isAscii(rest)) {
            return false;
        }
        TByteKey& key = keys[size_t(i)];
        key = {at, quint32(rest.size()), quint32(i)};
        const QByteArray latin = rest.toLatin1();
        std::memcpy(bytes.data() + at, latin.constData(), size_t(latin.size()));
        at += quint32(latin.size());
    }
    bytes = std::move(bytes).toLower();
    const char* data = bytes.constData();
    std::sort(keys.begin(), keys.end(), [data](const TByteKey& a, const TByteKey& b) {
        const int order = std::memcmp(data + a.first, data + b.first, std::min(a.length, b.length));
        if (order != 0) {
            return order < 0;
        }
        return a.length != b.length ? a.length < b.length : a.index < b.index;
    });
    permute(list, keys);
    return true;
}

void orderEntries(QStringList& list, int order, const QString& prefix) {
    if (order == poShuffled) {
        for (qsizetype i = list.size() - 1; i >= 1; --i) {
            const auto j = qsizetype(QRandomGenerator::global()->bounded(quint64(i) + 1));
            list.swapItemsAt(i, j);
        }
        return;
    }
    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (sortAsciiInCLocale(list, collator, prefix)) {
        return;
    }
    // One sort key per entry: far cheaper than comparing the texts anew. Keys
    // of the lower-cased text, since not every collation backend's keys
    // honour the case setting that its comparisons do.
    // The keys of a large list are made in parts side by side, each part
    // with a collator of its own for the same locale.
    using TKeys = std::vector<std::pair<QCollatorSortKey, qsizetype>>;
    std::vector<TKeys> partKeys(size_t((list.size() + kEntriesPerPart - 1) / kEntriesPerPart));
    runShared(partKeys.size(), kWritingThreads, [&](size_t part) {
        QCollator own(collator.locale());
        own.setCaseSensitivity(Qt::CaseInsensitive);
        const qsizetype from = qsizetype(part) * kEntriesPerPart;
        const qsizetype to = std::min(list.size(), from + kEntriesPerPart);
        partKeys[part].reserve(size_t(to - from));
        for (qsizetype i = from; i < to; ++i) {
            partKeys[part].emplace_back(own.sortKey(list.at(i).toLower()), i);
        }
    });
    TKeys keys;
    keys.reserve(size_t(list.size()));
    for (TKeys& part : partKeys) {
        std::move(part.begin(), part.end(), std::back_inserter(keys));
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

namespace {

// The file's bytes, written through a cursor: the buffer grows seldom and
// plain ASCII goes byte by byte.
class TPlayListBytes {
public:
    explicit TPlayListBytes(qsizetype capacity) { m_bytes.resize(capacity); }

    void append(QByteArrayView text) {
        char* to = room(text.size());
        std::memcpy(to, text.data(), size_t(text.size()));
        m_size += text.size();
    }
    void appendNumber(qsizetype number) {
        char digits[24];
        char* end = digits + sizeof digits;
        char* begin = end;
        do {
            *--begin = char('0' + number % 10);
            number /= 10;
        } while (number > 0);
        append(QByteArrayView(begin, end - begin));
    }
    // `text` as the file holds it: UTF-8 with carried bytes restored, and
    // with `slashes` each "/" written as "\".
    void appendText(QStringView text, bool slashes) {
        char* to = room(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                m_size += i;
                QString rest = text.sliced(i).toString();
                if (slashes) {
                    rest.replace(u'/', u'\\');
                }
                append(encodeFileName(rest));
                return;
            }
            to[i] = char(slashes && c == u'/' ? '\\' : c);
        }
        m_size += text.size();
    }
    QByteArray take() {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    char* room(qsizetype needed) {
        if (m_size + needed > m_bytes.size()) {
            m_bytes.resize(std::max(2 * m_bytes.size(), m_size + needed));
        }
        return m_bytes.data() + m_size;
    }

    QByteArray m_bytes;
    qsizetype m_size = 0;
};


// The title of the usual relative path (still with "/"), whose extension
// stands only at its end; a null view for any other.
QStringView usualTitle(QStringView relative) {
    qsizetype dot = -1;
    for (qsizetype i = relative.size() - 1; i >= 0; --i) {
        const char16_t c = relative[i].unicode();
        if (c == u'/' || c == u'\\') {
            break;
        }
        if (c == u'.') {
            dot = i;
            break;
        }
    }
    if (dot < 0) {  // no extension in the name: the whole path is the title
        return trimmedView(relative);
    }
    const QStringView extension = relative.sliced(dot);
    for (qsizetype i = 0; i < dot; ++i) {
        if (relative[i] == u'.' && relative.sliced(i).startsWith(extension)) {
            return {};  // the extension stands elsewhere too
        }
    }
    return trimmedView(relative.first(dot));
}

// Appends one entry's lines. The usual entry (the folder once, at its start;
// its extension once, at its end) is written from views of its own text;
// any other goes the general way of playListRelativePath/playListTitle.
void appendEntry(TPlayListBytes& out, const QString& entry, const QString& prefix, qsizetype number, bool m3u) {
    QStringView relative;
    QStringView title;
    QString relativeText;
    QString titleText;
    const bool once =
        entry.startsWith(prefix) && (entry.size() < 2 * prefix.size() || entry.indexOf(prefix, prefix.size()) < 0);
    if (once) {
        relative = QStringView(entry).sliced(prefix.size());
        title = usualTitle(relative);
    }
    // The views of the usual entry still hold "/" where the file gets "\".
    const bool usual = once && !title.isNull();
    if (!usual) {
        relativeText = relativeBelow(entry, prefix);
        titleText = playListTitle(relativeText);
        relative = relativeText;
        title = titleText;
    }
    if (m3u) {
        out.append("#EXTINF:0,");
        out.appendText(title, usual);
        out.append("\r\n");
        out.appendText(relative, usual);
        out.append("\r\n");
    } else {
        out.append("File");
        out.appendNumber(number);
        out.append("=");
        out.appendText(relative, usual);
        out.append("\r\nTitle");
        out.appendNumber(number);
        out.append("=");
        out.appendText(title, usual);
        out.append("\r\n");
    }
}

// The entries' lines, a few thousand entries to a part, the parts made side
// by side and then joined: the file goes out with one call.
QByteArray entryLines(const QStringList& list, const QString& prefix, bool m3u) {
    std::vector<QByteArray> parts(size_t((list.size() + kEntriesPerPart - 1) / kEntriesPerPart));
    runShared(parts.size(), kWritingThreads, [&](size_t part) {
        const qsizetype from = qsizetype(part) * kEntriesPerPart;
        const qsizetype to = std::min(list.size(), from + kEntriesPerPart);
        qsizetype estimate = 0;
        for (qsizetype i = from; i < to; ++i) {
            estimate += 2 * std::max<qsizetype>(list.at(i).size() - prefix.size(), 0) + 32;
        }
        TPlayListBytes bytes(estimate);
        for (qsizetype i = from; i < to; ++i) {
            appendEntry(bytes, list.at(i), prefix, i + 1, m3u);
        }
        parts[part] = bytes.take();
    });
    qsizetype total = 64;
    for (const QByteArray& part : parts) {
        total += part.size();
    }
    TPlayListBytes bytes(total);
    bytes.append(m3u ? "\xEF\xBB\xBF#EXTM3U\r\n" : "\xEF\xBB\xBF[playlist]\r\n");
    for (const QByteArray& part : parts) {
        bytes.append(part);
    }
    if (!m3u) {
        bytes.append("NumberOfEntries=");
        bytes.appendNumber(list.size());
        bytes.append("\r\nVersion=2\r\n");
    }
    return bytes.take();
}

}  // namespace

bool playListPathStaysInside(const QString& relativePath) {
    if (relativePath.isEmpty() || relativePath.contains(u'\r') || relativePath.contains(u'\n')) {
        return false;
    }
    const QList<QStringView> parts = QStringView(relativePath).split(u'\\');
    return !parts.first().isEmpty() && !parts.contains(u".."_s);
}

namespace {

// playListKeepsEntry with the folder's prefix ("/" at its end), without
// building the relative path where the entry plainly stays inside: below the
// folder once, not starting a new root, and with no line break or "..".
bool keepsEntry(const QString& entry, const QString& prefix) {
    // A "\" in a name below the folder would read as a folder step.
    const QStringView below = entry.startsWith(prefix) ? QStringView(entry).sliced(prefix.size()) : QStringView(entry);
    if (below.contains(u'\\')) {
        return false;
    }
    const bool plain = entry.size() > prefix.size() && entry.startsWith(prefix) && entry.at(prefix.size()) != u'/' &&
                       entry.indexOf(prefix, prefix.size()) < 0 && !entry.contains(u'\r') && !entry.contains(u'\n') &&
                       !entry.contains(u".."_s);
    return plain || playListPathStaysInside(relativeBelow(entry, prefix));
}

}  // namespace

bool playListKeepsEntry(const QString& entry, const QString& folder) {
    return keepsEntry(entry, Add_Last_Char(folder, u'/'));
}

QString Save2PlayList(QStringList& list, const QString& folder, const QString& fileName, int order, int kind,
                      const std::atomic<bool>* cancelled) {
    Set_Module(u"Save2PlayList"_s, 0);
    Add_Log(u"begin: ["_s + folder + u"] ["_s + fileName + u"] ["_s + QString::number(list.size()) + u']');
    QString result;
    try {
        const bool m3u = kind == pkM3u;
        const QString prefix = Add_Last_Char(folder, u'/');
        orderEntries(list, order, prefix);
        // An entry whose path would lead the player out of the folder, or
        // break the file's lines, or whose name holds a "\", is left out.
        list.removeIf([&prefix](const QString& entry) { return !keepsEntry(entry, prefix); });
        if (!list.isEmpty()) {
            const QByteArray bytes = entryLines(list, prefix, m3u);
            const QString target = prefix + fileName;
            TPlayListFile file(encodeFileName(target), cancelled);
            file.write(bytes);
            file.commit();
            list.clear();
            result = target;
        }
    } catch (const EPlayListCancelled&) {
        result.clear();  // called off: the previous playlist stays, nothing to report
    } catch (const std::exception& e) {
        Add_Log(u"Error: [909] ["_s + QString::fromStdString(e.what()) + u"] ["_s + folder + u']');
        result.clear();
    }
    Add_Log(u"End: ["_s + result + u']');
    return result;
}
