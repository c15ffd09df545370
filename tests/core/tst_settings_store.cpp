/*
 * Tests TWinRestorer as a settings store over an INI file in a temporary folder. Restore returns a
 * TSettings filled from the file, with defaults where the file or a key is missing. Save writes it
 * back while keeping the user's other lines, comments and their order. Restore_Section and
 * Save_Section move a window's placement through FakeWindow, a plain record behind IPlacedWindow.
 * Other cases cover a failed write raising EIniWriteError, construction refusing sdefault joined
 * with another member, and where platform::iniFilePath puts the file.
 */
#include "errors.h"
#include "ini_document.h"
#include "ini_location.h"
#include "win_restorer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A window that is only a record, for the store's placement keys.
class FakeWindow final : public IPlacedWindow {
public:
    // m_shown decides whether Save_Section writes the window's section; the default bounds are the
    // numbers the first-save case expects to find in the file.
    FakeWindow(QString name, bool shown) : m_name(std::move(name)), m_shown(shown) {}
    QString sectionName() const override { return m_name; }
    bool isShown() const override { return m_shown; }
    QRect bounds() const override { return m_bounds; }
    void setBounds(const QRect& bounds) override { m_bounds = bounds; }
    TWindowState placementState() const override { return m_state; }
    void setPlacementState(TWindowState state) override { m_state = state; }

    QString m_name;
    bool m_shown;
    QRect m_bounds{10, 20, 431, 698};
    TWindowState m_state = wsNormal;
};

QString readText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString& path, const QString& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

}  // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsWithoutFile() {
        QTemporaryDir dir;
        const TWinRestorer store(dir.filePath(u"qarn.ini"_s), kWhatSave);
        const TSettings s = store.Restore(nullptr, kWhatSave);
        QCOMPARE(s.s_Players, u"Dune"_s);
        QCOMPARE(s.s_ActivePlayer, u"Dune"_s);
        QCOMPARE(s.s_ActivePage, u"Control"_s);
        QCOMPARE(s.s_ActiveStyle, u"Smokey Quartz Kamri"_s);
        for (const QString* sw :
             {&s.s_Form_On_Top, &s.s_Show_Log, &s.s_Show_Library, &s.s_Show_Random, &s.s_Show_Glue, &s.s_Show_Cover,
              &s.s_Show_Number, &s.s_Pop_Menu, &s.s_Mini_Control, &s.s_Show_Control, &s.s_Joystick}) {
            QCOMPARE(*sw, u"Off"_s);
        }
        QCOMPARE(s.s_Audio_Mask, u"*.MP3;*.FLAC;*.APE;*.WAV;*.WV;*.AAC;*.M4A;*.OGG;*.WMA;*.ISO;"_s);
        QCOMPARE(s.s_Video_Mask, u"*.AVI;*.MKV;*.VOB;*.TS;*.MP4;*.M2TS;"_s);
        QCOMPARE(s.n_Cnt_Press, 0);
        QVERIFY(s.s_IP_scan_begin.isEmpty() && s.s_IP_scan_end.isEmpty());
        QVERIFY(s.s_BTN_MODE.isEmpty() && s.s_BTN_ZOOM.isEmpty());
        QCOMPARE(s.s_BTN_SELECT, u"B7"_s);
        QCOMPARE(s.s_BTN_C, u"SZ_L"_s);
        QCOMPARE(s.s_BTN_CD, u"C_D"_s);
        QCOMPARE(s.n_Main_Height, 0);
        QVERIFY(s.s_Param1.isEmpty() && !s.b_File);
    }

    // Only the shown main window is registered as visible, so its section leads the file, followed
    // by Players, Settings and Joystick.
    void firstSaveWritesSectionsInOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        TWinRestorer store(path, kWhatSave);
        FakeWindow main(u"F_Main_Control"_s, true);
        FakeWindow log(u"F_Log"_s, false);
        store.addWindow(&main);
        store.addWindow(&log);
        TSettings s = store.Restore(nullptr, kWhatSave);
        s.n_Cnt_Press = 7;
        store.Save(nullptr, kWhatSave, s);

        const QStringList lines = readText(path).split(u'\n', Qt::SkipEmptyParts);
        // The rectangle (10, 20, 431, 698) is written as Width, Height, Top, Left, and wsNormal is
        // written as 2.
        QCOMPARE(lines.mid(0, 6), (QStringList{u"[F_Main_Control]"_s, u"Width=431"_s, u"Height=698"_s, u"Top=20"_s,
                                               u"Left=10"_s, u"WindowState=2"_s}));
        QCOMPARE(lines.mid(6, 3), (QStringList{u"[Players]"_s, u"Players=Dune"_s, u"Active_Player=Dune"_s}));
        QCOMPARE(lines.mid(9, 3),
                 (QStringList{u"[Settings]"_s, u"Active_Page=Control"_s, u"Active_Style=Smokey Quartz Kamri"_s}));
        QCOMPARE(lines.at(12), u"Form_OnTop=Off"_s);  // written order differs from read order
        QCOMPARE(lines.at(24), u"Count_Press=7"_s);
        QCOMPARE(lines.at(25), u"[Joystick]"_s);
        // Indexes 0 to 25 run through Count_Press at 24 and the [Joystick] header at 25, and 23
        // Joystick lines follow, for 49 non-empty lines.
        QCOMPARE(lines.size(), 26 + 23);
        QVERIFY(!lines.contains(u"[F_Log]"_s));  // a hidden window writes nothing
    }

    void userLinesSurviveARestoreSaveCycle() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        QString players;
        // Entries are added until the list reaches at least 3000 characters, past the 2047 limit
        // the later check is about; i % 250 keeps the last address part between 0 and 249.
        for (int i = 0; players.size() < 3000; ++i) {
            players += u"Dune HD Pro Vision 4K Solo [192.168.1."_s + QString::number(i % 250) + u"]|"_s;
        }
        const QString user =
            u"; QARN settings, edited by hand\n"
            u"[Players]\n"
            u"IP_scan_begin=192.168.1.0\n"
            u"IP_scan_end = 192.168.1.200 ; my range\n"
            u"Players="_s +
            players +
            u"\n"
            u"Active_Player=Zidoo Z9X [192.168.1.30:9529]\n"
            u"MyNote=keep\n"
            u"\n"
            u"[F_Other]\n"
            u"Width=1\n"
            u"\n"
            u"[Settings]\n"
            u"# the look\n"
            u"Active_Style=Carbon\n"
            u"Show_Log=on\n"
            u"Count_Press=not a number\n"_s;
        writeText(path, user);

        TWinRestorer store(path, kWhatSave);
        const TSettings s = store.Restore(nullptr, kWhatSave);
        QCOMPARE(s.s_Players, players);   // read whole, not cut at 2047 characters
        QCOMPARE(s.s_Show_Log, u"on"_s);  // values come back as written
        // Spaces around the equals sign are dropped, but a semicolon after the value is part of
        // the value, not a comment.
        QCOMPARE(s.s_IP_scan_end, u"192.168.1.200 ; my range"_s);
        // A Count_Press that is not a number reads as 0 and is saved back as 0.
        QCOMPARE(s.n_Cnt_Press, 0);
        store.Save(nullptr, kWhatSave, s);

        const QStringList after = readText(path).split(u'\n');
        // Every user line, including comments, blank lines, the unknown key and the unknown
        // section, must appear unchanged after the save, except Count_Press.
        for (const QString& line : user.split(u'\n')) {
            if (line.startsWith(u"Count_Press")) {
                QVERIFY(after.contains(u"Count_Press=0"_s));  // written back in decimal
            } else {
                QVERIFY2(after.contains(line), qPrintable(line.left(80)));
            }
        }
        // MyNote is preceded by the comment, the header and four keys, so index 6 shows that no
        // saved key was inserted above it.
        QCOMPARE(after.indexOf(u"MyNote=keep"_s), 6);  // still in its place
        QCOMPARE(TWinRestorer(path, kWhatSave).Restore(nullptr, kWhatSave).s_Players, players);
    }

    // A player list edited by hand with a stray byte in one entry and a
    // stray carriage return before the line ends: the other entries read as
    // written, the return is no entry of its own, and the entry with the
    // byte, made the active player, is saved with that same byte.
    void playersWithStrayBytes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Players]\r\nPlayers=Zidoo K\xC3\xBC" "che [127.0.0.1:9529]|Dune Caf\xE9 [127.0.0.2]|\r\r\n"
                   "Active_Player=Zidoo K\xC3\xBC" "che [127.0.0.1:9529]\r\r\n");
        file.close();

        TWinRestorer store(path, kWhatSave);
        TSettings s = store.Restore(nullptr, kWhatSave);
        // The byte that is not valid UTF-8 reads back as the single character U+DCE9, which lets
        // Save write the original byte again.
        const QString stray = u"Dune Caf"_s + QChar(0xDCE9) + u" [127.0.0.2]"_s;
        // The extra carriage return before the line end is not kept in the value, and the list
        // still ends with its separator.
        QCOMPARE(s.s_Players, u"Zidoo Küche [127.0.0.1:9529]|"_s + stray + u'|');
        QCOMPARE(s.s_ActivePlayer, u"Zidoo Küche [127.0.0.1:9529]"_s);
        s.s_ActivePlayer = stray;
        store.Save(nullptr, kWhatSave, s);

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        // The stray byte stays; the stray return goes with the rewritten line.
        QVERIFY(saved.contains("\nPlayers=Zidoo K\xC3\xBC" "che [127.0.0.1:9529]|Dune Caf\xE9 [127.0.0.2]|\r\n"));
        QVERIFY(saved.contains("\nActive_Player=Dune Caf\xE9 [127.0.0.2]\r\n"));
        QCOMPARE(TWinRestorer(path, kWhatSave).Restore(nullptr, kWhatSave).s_ActivePlayer, stray);
    }

    // A 0x or 0X prefix reads as hexadecimal, so 1A and 1a both give 26; letters, an empty value
    // and a number above the int maximum of 2147483647 all read as 0.
    void countPressReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << u"42"_s << 42;
        QTest::newRow("hexadecimal 0x") << u"0x1A"_s << 26;
        QTest::newRow("hexadecimal 0X") << u"0X1a"_s << 26;
        QTest::newRow("letters") << u"abc"_s << 0;
        QTest::newRow("empty") << u""_s << 0;
        QTest::newRow("too big") << u"99999999999"_s << 0;
    }
    void countPressReading() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        writeText(path, u"[Settings]\nCount_Press="_s + text + u'\n');
        QCOMPARE(TWinRestorer(path, kWhatSave).Restore(nullptr, kWhatSave).n_Cnt_Press, expected);
    }

    // A value cleared and saved stays empty on the next Restore instead of going back to its
    // default, Dune or B7.
    void emptiedValuesStayEmpty() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        TWinRestorer store(path, kWhatSave);
        TSettings s = store.Restore(nullptr, kWhatSave);
        s.s_Players.clear();
        s.s_BTN_SELECT.clear();
        store.Save(nullptr, kWhatSave, s);
        const TSettings back = store.Restore(nullptr, kWhatSave);
        QVERIFY(back.s_Players.isEmpty());
        QVERIFY(back.s_BTN_SELECT.isEmpty());
    }

    void windowSections() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        writeText(path,
                  u"[F_Log]\nWidth=500\nHeight=400\nTop=5\nLeft=6\nWindowState=1\n"
                  u"[F_Main_Control]\nWidth=440\nWindowState=7\n"_s);
        TWinRestorer store(path, kWhatSave);

        FakeWindow log(u"F_Log"_s, false);
        store.Restore_Section(nullptr, log);
        // WindowState=1 reads as wsMinimized, and all four placement keys set the rectangle.
        QCOMPARE(log.m_state, wsMinimized);
        QCOMPARE(log.m_bounds, QRect(6, 5, 500, 400));

        FakeWindow main(u"F_Main_Control"_s, true);
        main.m_state = wsMaximized;
        store.Restore_Section(nullptr, main);
        QCOMPARE(main.m_state, wsMaximized);               // 7 is no state: unchanged
        QCOMPARE(main.m_bounds, QRect(10, 20, 440, 698));  // missing keys keep the current value

        // A hidden window keeps its old section; a shown one writes its own.
        main.m_state = wsMinimized;
        // The log window is hidden, so its section keeps Width=500.
        store.Save_Section(nullptr, log);
        store.Save_Section(nullptr, main);
        IniDocument ini(path);
        QCOMPARE(ini.value(u"F_Log", u"Width"), u"500"_s);
        // The shown main window writes its current state, wsMinimized as 1, and its current height
        // of 698, a key the file did not have.
        QCOMPARE(ini.value(u"F_Main_Control", u"WindowState"), u"1"_s);
        QCOMPARE(ini.value(u"F_Main_Control", u"Height"), u"698"_s);
    }

    void saveFailureGoesToTheCaller() {
        QTemporaryDir dir;
        // The folder gone does not exist, so the save cannot write and the error names the full
        // path.
        const QString path = dir.filePath(u"gone/qarn.ini"_s);
        TWinRestorer store(path, kWhatSave);
        try {
            store.Save(nullptr, kWhatSave, TSettings());
            QFAIL("no error");
        } catch (const EIniWriteError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), u"Unable to write to "_s + path);
        }
    }

    void createRefusesTheDefaultMember() {
        try {
            // Joining sdefault with any other member is refused when the store is built, before
            // any file is touched.
            TWinRestorer store(u"x.ini"_s, TWhatSave::sdefault | TWhatSave::size);
            QFAIL("no error");
        } catch (const EWinRestorer& e) {
            QCOMPARE(QString::fromUtf8(e.what()), u"[size, location, state]"_s);
        }
    }

    void iniLocation() {
        // Test mode points the standard locations at test folders, so the user's real
        // configuration folder is left alone.
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        QCOMPARE(platform::iniFilePath(dir.filePath(u"qarn"_s)), dir.filePath(u"qarn.ini"_s));
        // A .exe suffix is replaced by .ini, and the case of the base name is kept.
        QCOMPARE(platform::iniFilePath(dir.filePath(u"QARN.exe"_s)), dir.filePath(u"QARN.ini"_s));
        // A folder the program cannot write to sends the file to the user's configuration folder.
        const QString elsewhere = platform::iniFilePath(u"/nonexistent/folder/qarn"_s);
        QCOMPARE(elsewhere, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/qarn.ini"_s);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
