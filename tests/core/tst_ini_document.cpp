/*
 * Tests IniDocument: reading values by section and key from text or from a file, editing lines in
 * place, telling encodings apart, keeping bytes it cannot decode, and how save replaces the file
 * on disk. The process's fsync and rename are interposed here. Each call appends a step to one
 * shared list and then forwards to the next definition, so syncsAroundTheRename can clear the
 * list, call save and check the order of the steps. Each test works in its own QTemporaryDir, and
 * the private helpers write, read and stat a file named test.ini there.
 */
#include "errors.h"
#include "ini_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Every fsync and rename of this process is noted, with the file it touched,
// before it is done.
namespace {

// A function-local static, so the list exists on first use whenever a hook runs. Both hooks append
// to it and nothing clears it except syncsAroundTheRename, so it grows across the other tests.
QStringList& fileSteps() {
    static QStringList steps;
    return steps;
}

// Resolves a descriptor through its /proc/self/fd link, which holds the opened path. For a
// descriptor on a directory this gives the folder's path, which is what the last expected step of
// syncsAroundTheRename compares against.
QString pathOf(int fd) {
    return QFileInfo(u"/proc/self/fd/"_s + QString::number(fd)).symLinkTarget();
}

}  // namespace

// Defined with C linkage in the executable, so calls from the library code bind here first. dlsym
// with RTLD_NEXT finds the next definition in lookup order, and the result is looked up once and
// kept. The step is recorded before forwarding, so a failing fsync is still listed.
extern "C" int fsync(int fd) {
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    fileSteps() << u"sync "_s + pathOf(fd);
    return next(fd);
}

// Paths are decoded with QFile::decodeName so the recorded step compares equal to the QString
// paths the test builds from the canonical folder.
extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    fileSteps() << u"rename "_s + QFile::decodeName(from) + u" to "_s + QFile::decodeName(to);
    return next(from, to);
}

class TestIniDocument : public QObject {
    Q_OBJECT

private:
    // Always writes test.ini in the given folder, replacing any earlier content. The results of
    // open and write are not checked. The QFile closes on return, so the bytes are in the file
    // before an IniDocument reads it.
    static QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
        const QString path = dir.filePath(u"test.ini"_s);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    // A failed stat gives -1, which matches none of the tested modes.
    static int modeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }
    // Gives an empty array when the file cannot be opened.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private Q_SLOTS:
    // Most rows look up one key in the shared text. The default passed to value is always "dflt",
    // so a missing key is told apart from an empty value.
    void readsByProfileRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The raw string keeps the two blanks after Carbon, and each line exercises one reading
        // rule named by a row below.
        const QString text =
            uR"([Players]
Players = a|b|
[SETTINGS]
active_style=  Carbon  
Quoted="  spaced  "
Single='x'
Mismatched="x'
TwoPairs=""x""
Lonely="
Empty=
; Commented=yes
Dup=first
Dup=second
[ Spaced ]
k=v
)"_s;
        QTest::newRow("case-insensitive section and key") << text << u"players"_s << u"PLAYERS"_s << u"a|b|"_s;
        QTest::newRow("blanks around the value go") << text << u"Settings"_s << u"Active_Style"_s << u"Carbon"_s;
        QTest::newRow("one pair of double quotes goes") << text << u"Settings"_s << u"Quoted"_s << u"  spaced  "_s;
        QTest::newRow("single quotes go") << text << u"Settings"_s << u"Single"_s << u"x"_s;
        QTest::newRow("mismatched quotes stay") << text << u"Settings"_s << u"Mismatched"_s << u"\"x'"_s;
        QTest::newRow("only one pair goes") << text << u"Settings"_s << u"TwoPairs"_s << u"\"x\""_s;
        QTest::newRow("a lone quote stays") << text << u"Settings"_s << u"Lonely"_s << u"\""_s;
        QTest::newRow("empty value is empty, not the default") << text << u"Settings"_s << u"Empty"_s << u""_s;
        // The key is looked up with its semicolon. Getting the default shows the line is a
        // comment, not a key named "; Commented".
        QTest::newRow("commented-out key is not read") << text << u"Settings"_s << u"; Commented"_s << u"dflt"_s;
        QTest::newRow("missing key gives default") << text << u"Settings"_s << u"Nope"_s << u"dflt"_s;
        QTest::newRow("missing section gives default") << text << u"Nope"_s << u"k"_s << u"dflt"_s;
        // Dup appears twice in the section, and the row expects the earlier line's value.
        QTest::newRow("first of duplicate keys wins") << text << u"Settings"_s << u"Dup"_s << u"first"_s;
        QTest::newRow("blanks inside brackets ignored") << text << u"spaced"_s << u"k"_s << u"v"_s;
        // A line end is a line feed with one carriage return before it; a
        // stray second one is no part of the value.
        QTest::newRow("stray carriage return at the end goes")
            << u"[Players]\r\nPlayers=a|b|\r\r\n"_s << u"Players"_s << u"Players"_s << u"a|b|"_s;
        // Returns and blanks mixed at the end are all stripped: "k= v \r \r\r\n" leaves only "v".
        QTest::newRow("returns and blanks at the end go")
            << u"[S]\nk= v \r \r\r\n"_s << u"S"_s << u"k"_s << u"v"_s;
        // A return not at the end of the line is part of the value.
        QTest::newRow("a return inside stays") << u"[S]\nk=a\rb\n"_s << u"S"_s << u"k"_s << u"a\rb"_s;
    }
    // Each row builds a fresh document from text alone, with no file involved.
    void readsByProfileRules() {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        IniDocument ini;
        ini.setText(text);
        QCOMPARE(ini.value(section, key, u"dflt"_s), expected);
    }

    // The section name PLAYERS finds [Players] case-insensitively, and the key Players finds the
    // line spelled players. A key new to an existing section goes after that section's last entry,
    // not after the blank line. An unknown section is appended at the end with its header, with no
    // blank line added before it.
    void updatesOnlyTheLinesItWrites() {
        IniDocument ini;
        ini.setText(
            uR"(; my remote
[Players]
IP_scan_begin=192.168.1.0
players=old|
Unknown=keep me

[Settings]
# a note
Glue=On
)"_s);
        ini.setValue(u"PLAYERS", u"Players", u"new|"_s);
        ini.setValue(u"Players", u"Active_Player", u"Dune"_s);
        ini.setValue(u"Settings", u"Random", u"Off"_s);
        ini.setValue(u"Joystick", u"B_A", u"B5"_s);
        const QStringList expected = {u"; my remote"_s,
                                      u"[Players]"_s,
                                      u"IP_scan_begin=192.168.1.0"_s,
                                      u"players=new|"_s,  // the user's spelling of the key stays
                                      u"Unknown=keep me"_s,
                                      u"Active_Player=Dune"_s,  // appended after the last entry of its section
                                      u""_s,  // the blank line that separates the sections stays in place
                                      u"[Settings]"_s,
                                      u"# a note"_s,
                                      u"Glue=On"_s,
                                      u"Random=Off"_s,
                                      u"[Joystick]"_s,
                                      u"B_A=B5"_s};
        QCOMPARE(ini.lines(), expected);
    }

    // Builds both UTF-16 forms by hand from the text's code units, each split into a low and a
    // high byte. Every character here is a single unit, so the result is plain UTF-16.
    void readsEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = u"[S]\nk=Zidoo Z9X — Ré\n"_s;
        QByteArray utf16le("\xFF\xFE", 2);
        QByteArray utf16be("\xFE\xFF", 2);
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF);
            const char hi = char(c.unicode() >> 8);
            utf16le.append(lo).append(hi);
            utf16be.append(hi).append(lo);
        }
        QTest::newRow("UTF-8") << text.toUtf8();
        // EF BB BF is the UTF-8 byte-order mark.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-16LE with BOM") << utf16le;
        QTest::newRow("UTF-16BE with BOM") << utf16be;
    }
    void readsEncodings() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // Constructing from a path reads and decodes the file.
        const IniDocument ini(writeFile(dir, bytes));
        QCOMPARE(ini.value(u"S", u"k"), u"Zidoo Z9X — Ré"_s);
    }

    // A byte that is not UTF-8 (here a Latin-1 letter) is kept as that byte,
    // not read as some other character.
    void keepsOtherBytesAsTheyAre() {
        QTemporaryDir dir;
        const IniDocument ini(writeFile(dir, "[S]\r\nk=caf\xE9\r\n"));
        // The expected character is 0xDC00 plus the byte: 0xDC00 + 0xE9 = 0xDCE9. This is a lone
        // low surrogate that valid UTF-8 never decodes to, so the byte stays recognisable.
        QCOMPARE(ini.value(u"S", u"k"), u"caf"_s + QChar(0xDCE9));
    }

    // A stray byte in a line of UTF-8 text (one hand edit in another
    // encoding): the rest of the line reads as written, and the byte, read
    // into a value and written again under another key, is the same byte.
    void strayByteStaysItself_data() {
        QTest::addColumn<QByteArray>("entry");  // the bytes of the entry with the stray byte
        QTest::newRow("a Latin-1 letter") << QByteArray("Dune Caf\xE9 [127.0.0.2]");
        // A three-byte sequence missing its last byte.
        QTest::newRow("a cut sequence") << QByteArray("Dune \xE2\x82 [127.0.0.2]");
        // Surrogate code points are not allowed in UTF-8, so these three bytes are invalid there.
        QTest::newRow("an encoded surrogate") << QByteArray("Dune \xED\xA0\x80 [127.0.0.2]");
        QTest::newRow("at the end") << QByteArray("Dune [127.0.0.2]\xFF");
    }
    // The first entry holds valid UTF-8 and the second holds the stray byte. Copying the second
    // entry into Active_Player must write exactly the entry's bytes, and reading the file again
    // must give the same string.
    void strayByteStaysItself() {
        QFETCH(QByteArray, entry);
        QTemporaryDir dir;
        // The literal is split before "che" because a hex escape takes every following hex digit,
        // and \xBCc would be read as one escape.
        const QString path = writeFile(dir, "[Players]\nPlayers=Zidoo K\xC3\xBC" "che [127.0.0.1]|" + entry +
                                                "|\nActive_Player=Zidoo K\xC3\xBC" "che [127.0.0.1]\n");
        IniDocument ini(path);
        const QStringList entries = ini.value(u"Players", u"Players").split(u'|');
        QCOMPARE(entries.value(0), u"Zidoo Küche [127.0.0.1]"_s);
        QCOMPARE(ini.value(u"Players", u"Active_Player"), entries.value(0));
        // Replaces the existing Active_Player line rather than adding a second one.
        ini.setValue(u"Players", u"Active_Player", entries.value(1));
        ini.save(path);
        QCOMPARE(readFile(path), "[Players]\nPlayers=Zidoo K\xC3\xBC" "che [127.0.0.1]|" + entry +
                                     "|\nActive_Player=" + entry + '\n');
        QCOMPARE(IniDocument(path).value(u"Players", u"Active_Player"), entries.value(1));
    }

    // The file has a little-endian mark and a CR LF line end. The added line is encoded the same
    // way: é becomes E9 00, and the whole file comes to 2 + 10 + 10 = 22 bytes.
    void writesUtf16BackAsUtf16() {
        QTemporaryDir dir;
        // Explicit lengths are needed because the literals hold NUL bytes, where a plain char
        // pointer would stop.
        const QString path = writeFile(dir, QByteArray("\xFF\xFE", 2) + QByteArray("[\0S\0]\0\r\0\n\0", 10));
        IniDocument ini(path);
        ini.setValue(u"S", u"k", u"é"_s);
        ini.save(path);
        QCOMPARE(readFile(path), QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0", 22));
    }

    // The lines that are not written keep their bytes: a stray Latin-1 byte
    // neither spoils the UTF-8 lines nor gets them encoded twice on the next
    // save.
    void linesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        // Only the added k line is new in saved. The Latin-1 line is written back with its single
        // E9 byte, and é goes out as UTF-8 C3 A9.
        QTest::newRow("UTF-8 and one Latin-1 line") << QByteArray(
                                                           "[S]\nroom=K\xC3\xBC"
                                                           "che\nold=caf\xE9\n")
                                                    << QByteArray(
                                                           "[S]\nroom=K\xC3\xBC"
                                                           "che\nold=caf\xE9\nk=\xC3\xA9\n");
        QTest::newRow("with a byte-order mark") << QByteArray(
                                                       "\xEF\xBB\xBF[S]\r\nroom=K\xC3\xBC"
                                                       "che\r\nold=caf\xE9\r\n")
                                                << QByteArray(
                                                       "\xEF\xBB\xBF[S]\r\nroom=K\xC3\xBC"
                                                       "che\r\nold=caf\xE9\r\nk=\xC3\xA9\r\n");
        // The lines end differently. The new k line is inserted before [T], it ends in CR LF, and
        // [T] still has no line break after it.
        QTest::newRow("mixed line ends, no final break") << QByteArray(
                                                                "[S]\r\nroom=K\xC3\xBC"
                                                                "che\nold=caf\xE9\r\n[T]")
                                                         << QByteArray(
                                                                "[S]\r\nroom=K\xC3\xBC"
                                                                "che\nold=caf\xE9\r\nk=\xC3\xA9\r\n[T]");
    }
    // Setting old to the value read from the file must give back the one E9 byte, not an encoding
    // of U+DCE9.
    void linesKeepTheirBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = writeFile(dir, bytes);
        IniDocument ini(path);
        const QString old = u"caf"_s + QChar(0xDCE9);  // the stray byte kept
        QCOMPARE(ini.value(u"S", u"room"), u"Küche"_s);
        QCOMPARE(ini.value(u"S", u"old"), old);
        ini.setValue(u"S", u"room", u"Küche"_s);  // the same value: the line stays as it was
        ini.setValue(u"S", u"old", old);
        ini.setValue(u"S", u"k", u"é"_s);
        ini.save(path);
        QCOMPARE(readFile(path), saved);
        const IniDocument again(path);
        QCOMPARE(again.value(u"S", u"room"), u"Küche"_s);
        QCOMPARE(again.value(u"S", u"old"), old);
    }

    // Writes code units as they are, with no check, so a lone surrogate in text becomes its two
    // bytes unchanged.
    static QByteArray utf16(const QString& text, bool littleEndian) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF);
            const char hi = char(c.unicode() >> 8);
            littleEndian ? bytes.append(lo).append(hi) : bytes.append(hi).append(lo);
        }
        return bytes;
    }

    // A file saved without a change comes back byte for byte, whatever its
    // encoding and line ends; after a change elsewhere its values read the
    // same. (Inputs the fuzzer found, and their UTF-16 forms.)
    void unchangedFileSavesByteForByte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // "<missing>": not there
        QTest::newRow("a Latin-1 line") << QByteArray("[Players]\nPlayers=Caf\xE9 [127.0.0.1:8080]|\n") << u"Players"_s
                                        << u"Players"_s << u"Caf"_s + QChar(0xDCE9) + u" [127.0.0.1:8080]|"_s;
        QTest::newRow("mixed line ends") << QByteArray("[Settings]\r\nShow_Log=On\nGlue=Off\r\n") << u"Settings"_s
                                         << u"Glue"_s << u"Off"_s;
        QTest::newRow("no final line end")
            << QByteArray("[Settings]\nShow_Log=On") << u"Settings"_s << u"Show_Log"_s << u"On"_s;
        // Only the first mark counts as the encoding mark. With the second one before it, the
        // lookup of [S] finds nothing.
        QTest::newRow("a second byte-order mark")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[S]\nk=v\n[T]\nk=w\n") << u"S"_s << u"k"_s << u"<missing>"_s;
        // The section name is empty both in the file and in the lookup, and still nothing is
        // found.
        QTest::newRow("three byte-order marks")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[]\ne=x\n") << QString() << u"e"_s << u"<missing>"_s;
        // Both trailing returns are stripped first, and then the quotes around B7.
        QTest::newRow("lone carriage returns at the end")
            << QByteArray("[S]\nk=\"B7\"\r\r") << u"S"_s << u"k"_s << u"B7"_s;
        QTest::newRow("UTF-16LE, mixed line ends, no final line end")
            << utf16(u"[S]\r\nroom=Küche\nk=v"_s, true) << u"S"_s << u"room"_s << u"Küche"_s;
        QTest::newRow("UTF-16BE, a second byte-order mark")
            << utf16(u"\uFEFF[S]\r\nk=v\r\n[T]\r\nk=w\r\n"_s, false) << u"S"_s << u"k"_s << u"<missing>"_s;
        // A lone surrogate read from UTF-16 is kept as that code unit.
        QTest::newRow("UTF-16LE, a lone surrogate")
            << utf16(u"[S]\nk=\xD800\n"_s, true) << u"S"_s << u"k"_s << QString(QChar(0xD800));
    }
    // The second half adds a section and reloads. Old values must read the same, the line counts
    // must match, and the new file must begin with the old bytes, so the addition was only
    // appended.
    void unchangedFileSavesByteForByte() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = writeFile(dir, bytes);
        IniDocument ini(path);
        QCOMPARE(ini.value(section, key, u"<missing>"_s), value);
        ini.save(path);
        QCOMPARE(readFile(path), bytes);

        ini.setValue(u"Added", u"k", u"v"_s);
        ini.save(path);
        const IniDocument again(path);
        QCOMPARE(again.value(section, key, u"<missing>"_s), value);
        QCOMPARE(again.value(u"Added", u"k"), u"v"_s);
        QCOMPARE(again.lines().size(), ini.lines().size());
        QVERIFY(readFile(path).startsWith(bytes));
    }

    // A UTF-16 file cut after half a code unit: lines written after its last
    // line keep their alignment, and the cut line reads as it did.
    void halfCodeUnitKeepsLaterLinesAligned() {
        QTemporaryDir dir;
        const QByteArray bytes = utf16(u"[S]\nk=v\nlast=x"_s, true) + 'y';
        const QString path = writeFile(dir, bytes);
        IniDocument ini(path);
        const QString cut = ini.value(u"S", u"last");
        QCOMPARE(cut, u"x\uFFFD"_s);
        ini.save(path);
        QCOMPARE(readFile(path), bytes);
        ini.setValue(u"T", u"k", u"w"_s);
        ini.save(path);
        const IniDocument again(path);
        QCOMPARE(again.value(u"S", u"last"), cut);
        QCOMPARE(again.value(u"T", u"k"), u"w"_s);
    }

    // Whatever a value holds, it reads back as that one value and adds no
    // key or section; ordinary values stay plain text in the file.
    void valuesReadBackAsThemselves_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");  // the line as written; empty: not checked
        QTest::newRow("section injected") << u"Dune\n[Settings]\nShow_Control=On"_s << QString();
        QTest::newRow("key injected, CR LF") << u"x\r\nShow_Control=On"_s << QString();
        QTest::newRow("lone CR") << u"a\rb"_s << QString();
        QTest::newRow("tab and NUL") << u"a\tb\u0000c"_s << QString();
        QTest::newRow("blanks at the ends") << u"  spaced "_s << u"k=\"  spaced \""_s;
        QTest::newRow("double quotes at the ends") << u"\"q\""_s << u"k=\"\"q\"\""_s;
        QTest::newRow("single quotes at the ends") << u"'s'"_s << u"k=\"'s'\""_s;
        QTest::newRow("looks escaped") << u"\\\"x\\n\""_s << QString();
        // Backslashes and inner quotes are written exactly as given.
        QTest::newRow("share path stays plain")
            << u"\\\\NAS\\Movies\\a \"b\".mkv"_s << u"k=\\\\NAS\\Movies\\a \"b\".mkv"_s;
        QTest::newRow("player entry stays plain")
            << u"Zidoo Z9X [127.0.0.1:9529]"_s << u"k=Zidoo Z9X [127.0.0.1:9529]"_s;
        QTest::newRow("empty") << QString() << u"k="_s;
    }
    // Rereads the bytes as UTF-8. The four expected lines are [Players], the k line, [Settings]
    // and Show_Control=Off, so the k line is at index 1.
    void valuesReadBackAsThemselves() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        IniDocument ini;
        ini.setText(u"[Players]\n[Settings]\nShow_Control=Off\n"_s);
        ini.setValue(u"Players", u"k", value);
        IniDocument reread;
        reread.setText(QString::fromUtf8(ini.toBytes()));
        QCOMPARE(reread.value(u"Players", u"k"), value);
        QCOMPARE(reread.value(u"Settings", u"Show_Control"), u"Off"_s);
        QCOMPARE(reread.lines().size(), 4);
        if (!written.isEmpty()) {
            QCOMPARE(reread.lines().at(1), written);
        }
    }

    // After save, path names a new file, while the hard link still reaches the old one. The two
    // entries left are test.ini and link.ini.
    void savesThroughATemporaryFile() {
        // The old file is replaced, never truncated and rewritten: a hard link
        // to it keeps the old text whole.
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[S]\nk=old\n");
        const QString link = dir.filePath(u"link.ini"_s);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
        IniDocument ini(path);
        ini.setValue(u"S", u"k", u"new"_s);
        ini.save(path);
        QCOMPARE(readFile(path), QByteArray("[S]\nk=new\n"));
        QCOMPARE(readFile(link), QByteArray("[S]\nk=old\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind
    }

    void failedSaveReportsAndKeepsTheFile_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder missing") << u"missing/qarn.ini"_s;
        QTest::newRow("path is a folder") << u"folder"_s;
    }
    void failedSaveReportsAndKeepsTheFile() {
        QFETCH(QString, target);
        QTemporaryDir dir;
        // Both rows create folder/inside. For the "path is a folder" row the target is a folder
        // that is not empty, and the check after the save shows it was not removed.
        QDir(dir.path()).mkpath(u"folder/inside"_s);
        const QString path = dir.filePath(target);
        IniDocument ini;
        ini.setValue(u"S", u"k", u"v"_s);
        try {
            ini.save(path);
            QFAIL("save did not fail");
        } catch (const EIniWriteError& e) {
            // The message must be exactly this text followed by the full target path.
            QCOMPARE(QString::fromUtf8(e.what()), u"Unable to write to "_s + path);
        }
        QVERIFY(QDir(dir.filePath(u"folder/inside"_s)).exists());
        // QDir::Files counts no folders, so zero means no temporary file is left at the top level.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    // A file without write permission is not written, also when the
    // superuser runs the program, whom the system would let write it.
    void readOnlyFileIsNotReplaced_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner may read") << 0400;
        QTest::newRow("everyone may read") << 0444;
    }
    // The save must throw, and both the content and the mode bits must be unchanged.
    void readOnlyFileIsNotReplaced() {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[S]\nk=old\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        IniDocument ini(path);
        ini.setValue(u"S", u"k", u"new"_s);
        QVERIFY_THROWS_EXCEPTION(EIniWriteError, ini.save(path));
        QCOMPARE(readFile(path), QByteArray("[S]\nk=old\n"));
        QCOMPARE(modeOf(path), mode);
    }

    // The new file takes the old one's permissions, whoever saves.
    void keepsPermissions_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("others read, group not") << 0604;
        // The owner write bit (0200) is missing, so the test below skips this row unless it runs
        // with effective uid 0.
        QTest::newRow("group writes, owner not") << 0464;  // only the superuser may write it
    }
    void keepsPermissions() {
        QFETCH(int, mode);
        // Without the owner write bit, only effective uid 0 can save the file.
        if ((mode & 0200) == 0 && ::geteuid() != 0) {
            QSKIP("only the superuser may write this file");
        }
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[S]\nk=old\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        IniDocument ini(path);
        ini.setValue(u"S", u"k", u"new"_s);
        ini.save(path);
        QCOMPARE(readFile(path), QByteArray("[S]\nk=new\n"));
        QCOMPARE(modeOf(path), mode);
    }

    // The superuser saving someone else's file leaves it theirs.
    void superuserKeepsTheOwner() {
        if (::geteuid() != 0) {
            QSKIP("only the superuser may give a file away");
        }
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[S]\nk=old\n");
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        IniDocument ini(path);
        ini.setValue(u"S", u"k", u"new"_s);
        ini.save(path);
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(after.st_gid, gid_t(65534));
    }

    // The new text is on the disk before it takes the file's name, and the
    // name is on the disk after: a power cut leaves the old file or the new
    // one, never an empty one.
    void syncsAroundTheRename() {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[S]\nk=old\n");
        const QString folder = QDir(dir.path()).canonicalPath();
        IniDocument ini(path);
        ini.setValue(u"S", u"k", u"new"_s);
        fileSteps().clear();
        ini.save(path);
        const QStringList steps = fileSteps().filter(folder);
        QCOMPARE(steps.size(), 3);
        const QRegularExpression temporary(u"^sync ("_s + QRegularExpression::escape(folder) + u"/test\\.ini\\..+)$"_s);
        const QRegularExpressionMatch written = temporary.match(steps[0]);
        QVERIFY2(written.hasMatch(), qPrintable(steps.join(u'\n')));
        QCOMPARE(steps[1], u"rename "_s + written.captured(1) + u" to "_s + folder + u"/test.ini"_s);
        QCOMPARE(steps[2], u"sync "_s + folder);
    }
};

// Creates a QCoreApplication and runs every private slot, each row of a _data table once. The moc
// include is needed because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_ini_document.moc"
