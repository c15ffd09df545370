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
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The collation keys of a large list are made in parts of this many
// entries, on at most this many threads.
constexpr qsizetype kEntriesPerPart = 2048;
constexpr int kKeyThreads = 4;
// The file goes out in pieces of about this size, each written as soon as
// it is full: no copy of the whole file is ever held.
constexpr qsizetype kPieceBytes = 64 * 1024;
// The most working memory kept for the next playlist.
constexpr qsizetype kKeptMemoryBytes = 16 * 1024 * 1024;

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

QString relativeBelow(const QString& entry, const QString& prefix) {
    // Usual case: the folder stands once, at the start.
    QString relative = entry.startsWith(prefix) && entry.indexOf(prefix, prefix.size()) < 0
                           ? entry.sliced(prefix.size())
                           : QString(entry).remove(prefix);
    return relative.replace(u'/', u'\\');
}

// What one pass over an entry's text finds.
struct TTextFacts {
    bool ascii = true;
    bool backslash = false;
    bool breaksOrSteps = false;  // a CR, an LF or ".."
    qsizetype slashes = 0;
    qsizetype lastSlash = -1;
    qsizetype firstDot = -1;
    qsizetype lastDot = -1;
};

TTextFacts factsOf(QStringView text) {
    TTextFacts facts;
    char16_t previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            facts.ascii = false;
        } else if (c == u'/') {
            ++facts.slashes;
            facts.lastSlash = i;
        } else if (c == u'.') {
            facts.breaksOrSteps = facts.breaksOrSteps || previous == u'.';
            facts.firstDot = facts.firstDot < 0 ? i : facts.firstDot;
            facts.lastDot = i;
        } else if (c == u'\\') {
            facts.backslash = true;
        } else if (c == u'\r' || c == u'\n') {
            facts.breaksOrSteps = true;
        }
        previous = c;
    }
    return facts;
}

// The folder's path with "/" at its end, as the entries start.
struct TFolderPrefix {
    explicit TFolderPrefix(const QString& folder) : text(Add_Last_Char(folder, u'/')) {
        const TTextFacts facts = factsOf(text);
        slashes = facts.slashes;
        plain = !facts.breaksOrSteps;
    }
    QString text;
    qsizetype slashes = 0;
    bool plain = true;  // no CR, LF or ".." in it
};

// One entry, looked at once.
struct TEntryLook {
    QStringView below;  // the part below the folder; the whole entry when it does not start with the folder
    TTextFacts facts;   // of `below`
    bool once = false;  // it starts with the folder, which stands nowhere else in it
};

TEntryLook lookAt(const QString& entry, const TFolderPrefix& prefix) {
    TEntryLook look;
    const bool starts = entry.startsWith(prefix.text);
    look.below = starts ? QStringView(entry).sliced(prefix.text.size()) : QStringView(entry);
    look.facts = factsOf(look.below);
    // The folder can stand again only where all its "/" do.
    look.once = starts && (look.facts.slashes < prefix.slashes || entry.indexOf(prefix.text, prefix.text.size()) < 0);
    return look;
}

// Whether the writer keeps an entry: no name below the folder holds a "\"
// (a player reads it as a step into a folder), and its relative path stays
// inside the folder; the relative path is built only where the entry does
// not plainly stay inside (below the folder once, not starting a new root,
// no line break, no "..").
bool keeps(const QString& entry, const TFolderPrefix& prefix, const TEntryLook& look) {
    if (look.facts.backslash) {
        return false;
    }
    const bool plain =
        look.once && prefix.plain && !look.below.isEmpty() && look.below.front() != u'/' && !look.facts.breaksOrSteps;
    return plain || playListPathStaysInside(relativeBelow(entry, prefix.text));
}

// Where the title lies in the usual relative path (still with "/"), whose
// extension stands only at its end; empty for any other.
std::optional<std::pair<qsizetype, qsizetype>> usualTitle(QStringView relative, const TTextFacts& facts) {
    QStringView title = relative;
    if (facts.lastDot > facts.lastSlash) {
        const qsizetype dot = facts.lastDot;
        const QStringView extension = relative.sliced(dot);
        for (qsizetype i = facts.firstDot; i < dot; ++i) {
            if (relative[i] == u'.' && relative.sliced(i).startsWith(extension)) {
                return std::nullopt;  // the extension stands elsewhere too
            }
        }
        title = relative.first(dot);
    }
    title = trimmedView(title);
    return std::pair(title.data() - relative.data(), title.size());
}

// One kept entry's two texts, as places in the writer's bytes (UTF-8 with
// carried bytes restored; a "/" there becomes "\" in the file), and its
// place in the list.
struct TEntryText {
    quint32 path = 0;
    quint32 pathLength = 0;
    quint32 title = 0;
    quint32 titleLength = 0;
    quint32 index = 0;
};

// The kept entries' texts, in the list's order.
struct TEntryTexts {
    QByteArray bytes;
    std::vector<TEntryText> entries;
    // Every entry lies below the folder once and is plain ASCII: its path
    // is the part below the folder as it stands in the entry.
    bool belowOnceAscii = true;

    quint32 add(QByteArrayView text) {
        const qsizetype at = bytes.size();
        if (at + text.size() > std::numeric_limits<quint32>::max()) {
            throw std::length_error("playlist too large");
        }
        bytes.append(text);
        return quint32(at);
    }
    quint32 addAscii(QStringView text) {
        const qsizetype at = bytes.size();
        if (at + text.size() > std::numeric_limits<quint32>::max()) {
            throw std::length_error("playlist too large");
        }
        bytes.resize(at + text.size());
        char* to = bytes.data() + at;
        for (qsizetype i = 0; i < text.size(); ++i) {
            to[i] = char(text[i].unicode());
        }
        return quint32(at);
    }
};

// The writer's working memory: the entries' texts and the piece of the file
// on its way out. It is kept from one playlist to the next, up to a bound:
// on a busy machine the first touch of a fresh page costs more than the work
// done on it (some 20 us), and a large folder's playlist needs hundreds.
struct TWriterMemory {
    TEntryTexts texts;
    QByteArray piece;

    qsizetype capacity() const {
        return texts.bytes.capacity() + qsizetype(texts.entries.capacity() * sizeof(TEntryText)) + piece.capacity();
    }
};

class TKeptMemory {
public:
    static TWriterMemory take() {
        const std::lock_guard lock(s_mutex);
        return std::exchange(s_kept, {});
    }
    // Keeps `memory`, emptied, for the next playlist; a concurrent writer's
    // may take its place.
    static void keep(TWriterMemory memory) {
        if (memory.capacity() > kKeptMemoryBytes) {
            return;
        }
        memory.texts.bytes.resize(0);
        memory.texts.entries.clear();
        memory.texts.belowOnceAscii = true;
        const std::lock_guard lock(s_mutex);
        s_kept = std::move(memory);
    }

private:
    static inline std::mutex s_mutex;
    static inline TWriterMemory s_kept;
};

// The kept entries of `list` with their relative paths and titles, each
// entry's text looked at once, into the empty `texts`. The usual entry
// (below the folder once, plain ASCII, its extension only at its end) keeps
// one text, of which its title is a part.
void collectEntryTexts(TEntryTexts& texts, const QStringList& list, const TFolderPrefix& prefix) {
    if (list.size() > std::numeric_limits<quint32>::max()) {
        throw std::length_error("playlist too large");
    }
    qsizetype estimate = 0;
    for (const QString& entry : list) {
        estimate += std::max<qsizetype>(entry.size() - prefix.text.size(), 0);
    }
    texts.bytes.reserve(estimate + 64);
    texts.entries.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& entry = list.at(i);
        const TEntryLook look = lookAt(entry, prefix);
        if (!keeps(entry, prefix, look)) {
            continue;
        }
        TEntryText text;
        text.index = quint32(i);
        if (look.once && look.facts.ascii) {
            text.path = texts.addAscii(look.below);
            text.pathLength = quint32(look.below.size());
            if (const auto usual = usualTitle(look.below, look.facts)) {
                text.title = text.path + quint32(usual->first);
                text.titleLength = quint32(usual->second);
            } else {
                const QByteArray title = encodeFileName(playListTitle(relativeBelow(entry, prefix.text)));
                text.title = texts.add(title);
                text.titleLength = quint32(title.size());
            }
        } else {
            texts.belowOnceAscii = false;
            const QString relative = relativeBelow(entry, prefix.text);
            const QByteArray path = encodeFileName(relative);
            const QByteArray title = encodeFileName(playListTitle(relative));
            text.path = texts.add(path);
            text.pathLength = quint32(path.size());
            text.title = texts.add(title);
            text.titleLength = quint32(title.size());
        }
        texts.entries.push_back(text);
    }
}

// Eight bytes of plain ASCII at `at`, each capital letter made small, as a
// number that orders as the bytes do.
quint64 smallLetterWord(const char* at) {
    quint64 word = 0;
    std::memcpy(&word, at, sizeof word);
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 highBits = ones * 0x80;
    // Every byte is below 0x80, so no sum carries into the next byte.
    const quint64 fromA = word + ones * (0x80 - 'A');      // high bit where the byte >= 'A'
    const quint64 pastZ = word + ones * (0x80 - 'Z' - 1);  // high bit where the byte > 'Z'
    const quint64 capitals = fromA & ~pastZ & highBits;
    return qFromBigEndian(word | (capitals >> 2));  // 0x80 >> 2 is the case bit
}

// Orders plain ASCII paths as their lower-cased bytes do; a path that is the
// start of another comes first, and the list's order decides between equal
// ones, as a stable sort does.
bool beforeIgnoringCase(const TEntryText& a, const TEntryText& b, const char* bytes) {
    const quint32 common = std::min(a.pathLength, b.pathLength);
    const char* x = bytes + a.path;
    const char* y = bytes + b.path;
    quint32 i = 0;
    for (; i + 8 <= common; i += 8) {
        const quint64 p = smallLetterWord(x + i);
        const quint64 q = smallLetterWord(y + i);
        if (p != q) {
            return p < q;
        }
    }
    if (i < common) {
        char restX[8] = {};
        char restY[8] = {};
        std::memcpy(restX, x + i, common - i);
        std::memcpy(restY, y + i, common - i);
        const quint64 p = smallLetterWord(restX);
        const quint64 q = smallLetterWord(restY);
        if (p != q) {
            return p < q;
        }
    }
    return a.pathLength != b.pathLength ? a.pathLength < b.pathLength : a.index < b.index;
}

// Sorts ignoring case in the user's locale. The collator of the C locale
// orders the lower-cased texts by their bytes, and the folder at their start
// decides nothing: plain ASCII paths below it are compared as they are,
// capitals made small on the way. Any other list or locale is sorted by the
// collator's keys of the lower-cased full entries.
void sortIgnoringCase(TEntryTexts& texts, const QStringList& list) {
    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<TEntryText>& entries = texts.entries;
    if (collator.locale().language() == QLocale::C && texts.belowOnceAscii) {
        const char* bytes = texts.bytes.constData();
        std::sort(entries.begin(), entries.end(),
                  [bytes](const TEntryText& a, const TEntryText& b) { return beforeIgnoringCase(a, b, bytes); });
        return;
    }
    // One sort key per entry: far cheaper than comparing the texts anew. Keys
    // of the lower-cased text, since not every collation backend's keys
    // honour the case setting that its comparisons do.
    // The keys of a large list are made in parts side by side, each part
    // with a collator of its own for the same locale.
    const auto count = qsizetype(entries.size());
    std::vector<std::vector<QCollatorSortKey>> partKeys(size_t((count + kEntriesPerPart - 1) / kEntriesPerPart));
    runShared(partKeys.size(), kKeyThreads, [&](size_t part) {
        QCollator own(collator.locale());
        own.setCaseSensitivity(Qt::CaseInsensitive);
        const qsizetype from = qsizetype(part) * kEntriesPerPart;
        const qsizetype to = std::min(count, from + kEntriesPerPart);
        partKeys[part].reserve(size_t(to - from));
        for (qsizetype i = from; i < to; ++i) {
            partKeys[part].push_back(own.sortKey(list.at(entries[size_t(i)].index).toLower()));
        }
    });
    std::vector<std::pair<const QCollatorSortKey*, TEntryText>> keyed;
    keyed.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keyed.emplace_back(&partKeys[i / size_t(kEntriesPerPart)][i % size_t(kEntriesPerPart)], entries[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first->compare(*b.first) < 0; });
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i] = keyed[i].second;
    }
}

void orderEntries(TEntryTexts& texts, int order, const QStringList& list) {
    if (order == poShuffled) {
        std::vector<TEntryText>& entries = texts.entries;
        for (size_t i = entries.size(); i-- > 1;) {
            const auto j = size_t(QRandomGenerator::global()->bounded(quint64(i) + 1));
            std::swap(entries[i], entries[j]);
        }
        return;
    }
    sortIgnoringCase(texts, list);
}

// The file's bytes, a piece at a time, written through a cursor into
// `memory`: the buffer grows seldom.
class TPlayListBytes {
public:
    TPlayListBytes(QByteArray& memory, qsizetype capacity) : m_bytes(memory) {
        m_bytes.resize(std::max(capacity, m_bytes.size()));
    }

    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(m_bytes.constData(), m_size); }
    void clear() { m_size = 0; }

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
    // A path or title as the file holds it: each "/" written as "\".
    void appendPath(QByteArrayView text) {
        char* to = room(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            to[i] = text[i] == '/' ? '\\' : text[i];
        }
        m_size += text.size();
    }

private:
    char* room(qsizetype needed) {
        if (m_size + needed > m_bytes.size()) {
            m_bytes.resize(std::max(2 * m_bytes.size(), m_size + needed));
        }
        return m_bytes.data() + m_size;
    }

    QByteArray& m_bytes;
    qsizetype m_size = 0;
};

void appendEntry(TPlayListBytes& out, const QByteArray& bytes, const TEntryText& entry, qsizetype number, bool m3u) {
    const QByteArrayView path(bytes.constData() + entry.path, entry.pathLength);
    const QByteArrayView title(bytes.constData() + entry.title, entry.titleLength);
    if (m3u) {
        out.append("#EXTINF:0,");
        out.appendPath(title);
        out.append("\r\n");
        out.appendPath(path);
        out.append("\r\n");
    } else {
        out.append("File");
        out.appendNumber(number);
        out.append("=");
        out.appendPath(path);
        out.append("\r\nTitle");
        out.appendNumber(number);
        out.append("=");
        out.appendPath(title);
        out.append("\r\n");
    }
}

// Writes the entries' lines in their order into `file`, a piece at a time.
void writeLines(TPlayListFile& file, const TEntryTexts& texts, QByteArray& piece, bool m3u) {
    TPlayListBytes out(piece, kPieceBytes + 4096);
    out.append(m3u ? "\xEF\xBB\xBF#EXTM3U\r\n" : "\xEF\xBB\xBF[playlist]\r\n");
    qsizetype number = 0;
    for (const TEntryText& entry : texts.entries) {
        appendEntry(out, texts.bytes, entry, ++number, m3u);
        if (out.size() >= kPieceBytes) {
            file.write(out.view());
            out.clear();
        }
    }
    if (!m3u) {
        out.append("NumberOfEntries=");
        out.appendNumber(number);
        out.append("\r\nVersion=2\r\n");
    }
    file.write(out.view());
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

bool playListKeepsEntry(const QString& entry, const QString& folder) {
    const TFolderPrefix prefix(folder);
    return keeps(entry, prefix, lookAt(entry, prefix));
}

QString Save2PlayList(QStringList& list, const QString& folder, const QString& fileName, int order, int kind,
                      const std::atomic<bool>* cancelled) {
    Set_Module(u"Save2PlayList"_s, 0);
    Add_Log(u"begin: ["_s + folder + u"] ["_s + fileName + u"] ["_s + QString::number(list.size()) + u']');
    QString result;
    try {
        const TFolderPrefix prefix(folder);
        TWriterMemory memory = TKeptMemory::take();
        const auto keepMemory = qScopeGuard([&memory]() { TKeptMemory::keep(std::move(memory)); });
        // An entry whose path would lead the player out of the folder, or
        // break the file's lines, or whose name holds a "\", is left out.
        TEntryTexts& texts = memory.texts;
        collectEntryTexts(texts, list, prefix);
        if (!texts.entries.empty()) {
            orderEntries(texts, order, list);
            const QString target = prefix.text + fileName;
            TPlayListFile file(encodeFileName(target), cancelled);
            writeLines(file, texts, memory.piece, kind == pkM3u);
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
