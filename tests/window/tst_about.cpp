// The About panel: the help text and its padded columns, the keyboard list
// read from the window's actions, the text rebuilt whenever the panel rolls,
// Readme.txt, and the five links (opened through a stand-in, never a browser).

#include "about_handlers.h"
#include "about_panel.h"
#include "about_text.h"
#include "ini_location.h"
#include "link_bar.h"
#include "log_router.h"
#include "network_host.h"
#include "readme_file.h"
#include "settings_tab.h"
#include "window_fixture.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Answers every address query with the loopback address and every name lookup with an empty
// string. It is installed once for the whole run in initTestCase, so the "My IP" line of the text
// can be compared exactly.
class FakeNetworkHost final : public platform::NetworkHost {
public:
    QString localIPv4() const override { return u"127.0.0.1"_s; }
    QString lookupIPv4(const QString&) const override { return {}; }
};

// System info with an empty file version, a fixed user name and a given executable path.
// Installing it after the window has started still changes the text, because the text is built
// when the panel rolls, not at startup.
class NoVersionSystem final : public platform::SystemInfo {
public:
    explicit NoVersionSystem(QString exe) : m_exe(std::move(exe)) {}
    QString userName() const override { return u"someone"_s; }
    QString fileVersion() const override { return {}; }
    QString executablePath() const override { return m_exe; }

private:
    QString m_exe;
};

// The action is parented to parent, so it is deleted along with it. The "Category" property is
// what the keyboard list groups by: the heading is the category, trimmed and upper-cased.
QAction* makeAction(QObject* parent, const QString& caption, const QString& category, const QKeySequence& key) {
    auto* action = new QAction(caption, parent);
    action->setProperty("Category", category);
    action->setShortcut(key);
    return action;
}

// The upper-case headings of the keyboard list, in order.
QStringList headings(const QStringList& lines) {
    QStringList found;
    const qsizetype start = lines.indexOf(u"KEYBOARD:"_s);
    // The scan ends at the first line after the heading that begins with '[', such as a bracketed
    // section title like "[Install the program]".
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(u'['); ++i) {
        // Headings end in ':' and are not indented, while entries start with two spaces. Lines
        // such as "Count press key:..17" end in a figure, so they are not taken.
        if (lines[i].endsWith(u':') && !lines[i].startsWith(u' ')) {
            found << lines[i];
        }
    }
    return found;
}

}  // namespace

// Each test gets a fresh temporary home in init(). Only the tests that call start() open a window,
// and cleanup() closes it before the home is removed.
class TestAbout : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    std::unique_ptr<TF_Main_Control> m_window;
    // Collects every line sent to the log sink once start() has installed it.
    QStringList m_log;

    // The sink is set after the window has started, so lines logged while the window starts up are
    // not collected.
    void start() {
        m_window = fixture::startWindow(fixture::placeProgram(*m_home, u"someone"_s));
        Set_Log_Sink([this](const QString& line) { m_log << line; });
    }
    AboutPanel* panel() const { return m_window->settingsTab()->scExP_About; }
    QPlainTextEdit* memo() const { return panel()->scGPMemo_About; }
    // Splitting on '\n' turns a trailing newline into a final empty element, which windowText
    // checks.
    QStringList memoLines() const { return memo()->toPlainText().split(u'\n'); }
    // Rolling up and then down rebuilds the text in any case, whatever state the panel started in.
    void rollOpen() {
        panel()->setRolledUp(true);
        panel()->setRolledUp(false);
    }

private Q_SLOTS:
    // Closing a test's window must not quit the application before the next test runs.
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        platform::setNetworkHost(std::make_unique<FakeNetworkHost>());
    }
    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_log.clear();
    }
    // The window is closed before the temporary home that holds its program and settings is
    // deleted.
    void cleanup() {
        if (m_window) {
            fixture::closeWindow(m_window);
        }
        m_home.reset();
    }

    // Each row gives a label, a cut length n and the expected result. Example: "  Popup Menu" has
    // 12 characters, the ':' makes 13 and five dots make 18. The dots come from a fixed run that
    // is cut to n. A label as short as "  A" therefore uses the whole run and ends at 32
    // characters even with n = 33. A label longer than n is cut with no ':' at all.
    void paddedLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("padded");
        QTest::newRow("  A: the whole literal, 32 characters")
            << u"  A"_s << 33 << u"  A:............................"_s;
        QTest::newRow("  Select: cut to 33") << u"  Select"_s << 33 << u"  Select:........................"_s;
        QTest::newRow("  Popup Menu: cut to 18") << u"  Popup Menu"_s << 18 << u"  Popup Menu:....."_s;
        QTest::newRow("press counter") << u"Count press key"_s << 18 << u"Count press key:.."_s;
        QTest::newRow("longer than the cut") << u"  Mini Control and more"_s << 18 << u"  Mini Control and"_s;
    }
    void paddedLabels() {
        QFETCH(QString, label);
        QFETCH(int, n);
        QFETCH(QString, padded);
        QCOMPARE(Padded_Label(label, n), padded);
        // Every row is exactly n long except the "  A" row, which stops at 32 characters.
        QCOMPARE(padded.size(), label == u"  A"_s ? 32 : n);
    }

    // Modifiers are written Shift before Ctrl, which is the reverse of Qt's own "Ctrl+Shift"
    // order. Volume keys get short names, and some keys use abbreviations such as PgUp, BkSp, Ins
    // and Esc.
    void shortcutNames_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("mute") << QKeyCombination(Qt::Key_VolumeMute) << u"Mute"_s;
        QTest::newRow("volume up") << QKeyCombination(Qt::Key_VolumeUp) << u"Volume+"_s;
        QTest::newRow("volume down") << QKeyCombination(Qt::Key_VolumeDown) << u"Volume-"_s;
        QTest::newRow("letter D stays D") << QKeyCombination(Qt::Key_D) << u"D"_s;
        QTest::newRow("modifier order") << (Qt::CTRL | Qt::SHIFT | Qt::Key_S) << u"Shift+Ctrl+S"_s;
        QTest::newRow("Alt digit") << (Qt::ALT | Qt::Key_0) << u"Alt+0"_s;
        QTest::newRow("Shift+PgUp") << (Qt::SHIFT | Qt::Key_PageUp) << u"Shift+PgUp"_s;
        QTest::newRow("Ctrl+Left") << (Qt::CTRL | Qt::Key_Left) << u"Ctrl+Left"_s;
        QTest::newRow("F12") << QKeyCombination(Qt::Key_F12) << u"F12"_s;
        QTest::newRow("F24") << QKeyCombination(Qt::Key_F24) << u"F24"_s;
        QTest::newRow("Space") << QKeyCombination(Qt::Key_Space) << u"Space"_s;
        QTest::newRow("BkSp") << QKeyCombination(Qt::Key_Backspace) << u"BkSp"_s;
        QTest::newRow("Ins") << QKeyCombination(Qt::Key_Insert) << u"Ins"_s;
        QTest::newRow("Esc") << QKeyCombination(Qt::Key_Escape) << u"Esc"_s;
        QTest::newRow("Enter") << QKeyCombination(Qt::Key_Return) << u"Enter"_s;
        // A keypad digit loses its keypad marker, while keypad plus is shown as "Num +".
        QTest::newRow("keypad digit") << (Qt::KeypadModifier | Qt::Key_7) << u"7"_s;
        QTest::newRow("keypad plus") << (Qt::KeypadModifier | Qt::Key_Plus) << u"Num +"_s;
        QTest::newRow("minus") << QKeyCombination(Qt::Key_Minus) << u"-"_s;
    }
    void shortcutNames() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, text);
        QCOMPARE(Shortcut_Text(key), text);
    }

    // Actions without a shortcut are left out, and so is the heading of a
    // category none of whose actions has one; a category comes back with its
    // heading after another one.
    void keyboardListFromActions() {
        // All the actions are children of owner and are deleted when the test returns.
        QObject owner;
        // The list mixes actions with and without keys, a category with a leading space, a caption
        // padded with spaces, and a category ("Play") that comes back after another category.
        const QList<QAction*> actions{
            makeAction(&owner, u"Play"_s, u"Play"_s, QKeySequence(Qt::Key_P)),
            makeAction(&owner, u"Power"_s, u"Service"_s, QKeySequence()),
            makeAction(&owner, u"A"_s, u"Control"_s, QKeySequence()),
            makeAction(&owner, u"   Setup "_s, u" Service"_s, QKeySequence(Qt::Key_F8)),
            makeAction(&owner, u"Stop"_s, u"Play"_s, QKeySequence(Qt::Key_S)),
            makeAction(&owner, u"Mute"_s, u"Sound"_s, QKeySequence(Qt::Key_VolumeMute)),
        };
        // Each group starts with an empty line and its heading. Each entry is the trimmed caption,
        // indented two spaces and padded to 33 characters, followed by the key's text. Groups
        // follow runs of neighbouring actions rather than a sort, so "PLAY:" appears twice.
        // "Control" disappears because its only action has no key.
        QCOMPARE(Keyboard_Lines(actions), (QStringList{
                                              QString(),
                                              u"PLAY:"_s,
                                              u"  Play:..........................P"_s,
                                              QString(),
                                              u"SERVICE:"_s,
                                              u"  Setup:.........................F8"_s,
                                              QString(),
                                              u"PLAY:"_s,
                                              u"  Stop:..........................S"_s,
                                              QString(),
                                              u"SOUND:"_s,
                                              u"  Mute:..........................Mute"_s,
                                          }));
    }

    // The text of the real window: the headings in the window's action order,
    // the sound keys' names, the fixed parts and the figures.
    void windowText() {
        // The counter differs at startup (0) and at rolling (17), so the "..17" line later proves
        // the figure is read when the text is built.
        Settings.n_Cnt_Press = 0;
        start();
        Settings.n_Cnt_Press = 17;
        rollOpen();
        const QStringList lines = memoLines();
        QCOMPARE(lines.value(0), u"App: QARN VIXU [1.2.3.4]"_s);
        QCOMPARE(lines.value(1), u"My IP: 127.0.0.1"_s);
        QCOMPARE(lines.value(2), u"User Name: someone"_s);
        // The how-to lines speak of this program as it is installed and run.
        QCOMPARE(lines.value(4), u"These control programs (QARN for Linux, DADID) for media players"_s);
        const qsizetype install = lines.indexOf(u"[Install the program]"_s);
        QVERIFY(install > 0);
        QCOMPARE(lines.mid(install + 1, 3),
                 (QStringList{u"  1. Get the QARN source folder;"_s,
                              u"  2. Run scripts/run in it: it installs what is missing, builds and starts qarn;"_s,
                              u"  3. Later, start build/src/app/qarn directly (or scripts/run again)."_s}));
        // The text is joined back into one string so that each word that must not appear can be
        // searched for anywhere in it.
        const QString text = lines.join(u'\n');
        for (const QString& word : {u"Windows"_s, u".exe"_s, u"Explorer"_s, u"Download"_s, u"Extract"_s}) {
            QVERIFY2(!text.contains(word), qPrintable(word));
        }
        // The expected list starts with "KEYBOARD:" only for readability. mid(1) drops it, because
        // headings() begins below that line. SERVICE and CONTROL repeat because categories come
        // back in the window's action order.
        QCOMPARE(headings(lines),
                 (QStringList{u"KEYBOARD:"_s, u"PLAY:"_s, u"SERVICE:"_s, u"MOVE:"_s, u"CONTROL:"_s, u"SERVICE:"_s,
                              u"CONTROL:"_s, u"NUMBER:"_s, u"PLAYERS:"_s, u"SETUP:"_s, u"TEXT:"_s, u"SOUND:"_s}
                      .mid(1)));
        QVERIFY(lines.contains(u"  Play:..........................P"_s));
        QVERIFY(lines.contains(u"  Mute:..........................Mute"_s));
        // Two actions share the caption "Mute": one bound to the mute key, the other to M.
        QVERIFY(lines.contains(u"  Mute:..........................M"_s));
        QVERIFY(lines.contains(u"  V+:............................Volume+"_s));
        QVERIFY(lines.contains(u"  V-:............................Volume-"_s));
        QVERIFY(lines.contains(u"  Setup:.........................F8"_s));
        QVERIFY(lines.contains(u"  Status:........................Shift+Ctrl+S"_s));
        QVERIFY(lines.contains(u"  Volume 100%:...................Alt+0"_s));
        // Power has no key: not listed.
        QVERIFY(!lines.contains(u"  Power:........................."_s));
        // Searching the whole text catches a Power entry with any padding, not only the one exact
        // line checked above.
        QVERIFY(memo()->toPlainText().indexOf(u"  Power:"_s) < 0);

        QVERIFY(lines.contains(u"  A:............................L1 - Button [5]"_s));
        // An entry may end at its dots with nothing after them.
        QVERIFY(lines.contains(u"  TOP MENU:......................"_s));
        // Descriptive entries use the shorter cut of 18 characters, the same as the "Popup Menu"
        // row of paddedLabels.
        QVERIFY(lines.contains(u"  Popup Menu:....."_s + u"Add/Remove the item \"Play with QARN VIXU\" to the "
                                                         u"Popup Menu of the file manager."_s));
        QVERIFY(lines.contains(u"  Joystick:.......Turn on/off joystick control"_s));
        QVERIFY(lines.contains(u"Count press key:..17"_s));
        // The sizes table is a header line followed by a Height line and a Width line. The Height
        // line ends with the window's frame height, which includes the title bar and borders.
        const qsizetype sizes = lines.indexOf(u"Desktop:.........Screen:....Form"_s);
        QVERIFY(sizes > 0);
        const QString form = QString::number(m_window->frameGeometry().height());
        QVERIFY2(
            lines.value(sizes + 1).startsWith(u"  Height:."_s) && lines.value(sizes + 1).endsWith(u":...."_s + form),
            qPrintable(lines.value(sizes + 1)));
        QVERIFY(lines.value(sizes + 2).startsWith(u"  Width:.."_s));
        // The text ends with a newline, so the last split element is empty.
        QCOMPARE(lines.last(), QString());
        // A monospaced font keeps the dot-padded columns lined up.
        QCOMPARE(memo()->font().styleHint(), QFont::Monospace);
    }

    // Rolling shut and open again rebuilds the text with the figures of now;
    // an edit of the memo lasts until then.
    void rebuiltWheneverItRolls() {
        Settings.n_Cnt_Press = 0;
        start();
        rollOpen();
        // The first build shows the counter as it was at startup.
        QVERIFY(memoLines().contains(u"Count press key:..0"_s));
        // The edit is overwritten by the very next roll, in either direction.
        memo()->setPlainText(u"edited"_s);
        Settings.n_Cnt_Press = 5;
        panel()->setRolledUp(true);
        QVERIFY(memoLines().contains(u"Count press key:..5"_s));
        memo()->setPlainText(u"edited"_s);
        Settings.n_Cnt_Press = 6;
        panel()->setRolledUp(false);
        QVERIFY(memoLines().contains(u"Count press key:..6"_s));
        // The log lines "Begin" and "end" show that the rebuild ran.
        QVERIFY(m_log.contains(u"Begin"_s));
        QVERIFY(m_log.contains(u"end"_s));
    }

    void versionDashesWithoutAVersion() {
        start();
        // The system info is swapped after start(), and the roll that follows rebuilds the first
        // line with an empty version shown as dashes.
        platform::setSystemInfo(std::make_unique<NoVersionSystem>(m_home->path(u"qarn"_s)));
        rollOpen();
        QCOMPARE(memoLines().value(0), u"App: QARN VIXU [------]"_s);
    }

    // The memo's lines, edited or not, in ASCII with CR LF and no byte-order
    // mark, beside the executable.
    void readmeBytes() {
        start();
        rollOpen();
        // The text covers a Latin-1 letter, the euro sign, a no-break space, an empty line and a
        // character outside the BMP.
        memo()->setPlainText(u"App: caf\u00e9\nline two \u20ac\u00a0x\n\n\U0001F600 end"_s);
        QAction* save = m_window->about()->SaveToReadmetxt1;
        QCOMPARE(save->text(), u"Save To Readme.txt"_s);
        save->trigger();
        const QString path = m_home->path(u"Readme.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("App: caf?\r\nline two ??x\r\n\r\n? end\r\n"));
        // The log names the full path that was written.
        QVERIFY(m_log.contains(u"Begin: ["_s + path + u']'));
    }

    void readmeBesideTheSettingsWhenTheFolderCannotBeWritten() {
        // The executable's folder does not exist, so it cannot be written.
        const QString missing = m_home->path(u"no-such-folder/qarn"_s);
        // The fallback is the folder of the settings file that platform::iniFilePath derives for
        // that executable.
        QCOMPARE(Readme_Path(missing),
                 QDir(QFileInfo(platform::iniFilePath(missing)).absolutePath()).filePath(u"Readme.txt"_s));
        QVERIFY(!Readme_Path(missing).startsWith(m_home->path(u"no-such-folder"_s)));
        // When the executable's folder is usable, Readme.txt goes straight into it.
        QCOMPARE(Readme_Path(m_home->path(u"qarn"_s)), m_home->path(u"Readme.txt"_s));
    }

    // A file that cannot be written is logged; the window goes on.
    void readmeFailureIsLogged() {
        start();
        rollOpen();
        // A directory named Readme.txt makes the file impossible to open for writing.
        QVERIFY(QDir(m_home->path(QString())).mkdir(u"Readme.txt"_s));
        m_window->about()->SaveToReadmetxt1->trigger();
        QVERIFY(std::any_of(m_log.cbegin(), m_log.cend(),
                            [](const QString& line) { return line.startsWith(u"Exception: ["_s); }));
        QVERIFY(m_window->isVisible());
        // The memo keeps its full text after the failed save.
        QVERIFY(memoLines().size() > 100);
    }

    // The five links go to the opener, in their order; none opens a browser
    // here. The README is the one beside the program, or, for a copy of the
    // program without one (as the demo starts), the source folder's.
    void linksOpenTheirPages_data() {
        QTest::addColumn<bool>("readmeBeside");
        QTest::newRow("README beside the program") << true;
        QTest::newRow("a copy of the program alone") << false;
    }
    void linksOpenTheirPages() {
        QFETCH(bool, readmeBeside);
        if (readmeBeside) {
            // README.md is written before start(), so the window sees it beside the program.
            fixture::writeFile(m_home->path(u"README.md"_s), "# QARN\n");
        }
        start();
        QList<QUrl> opened;
        // The opener records each URL and returns false for all of them. The visibility check at
        // the end shows that a refused open does not stop the window.
        m_window->about()->setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return false;  // as where no browser is set
        });
        LinkBar* links = m_window->settingsTab()->scLB_Site;
        for (int i = 0; i < 5; ++i) {
            // The signal is emitted directly with each index 0 to 4, without any mouse input.
            Q_EMIT links->itemClicked(i);
        }
        QCOMPARE(opened.size(), 5);
        QVERIFY(opened[0].isLocalFile());
        // Without a README beside the program, the link points at the path given by the
        // SOURCE_README build define.
        QCOMPARE(opened[0].toLocalFile(), readmeBeside ? m_home->path(u"README.md"_s) : QStringLiteral(SOURCE_README));
        QVERIFY(QFileInfo::exists(opened[0].toLocalFile()));
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(opened[i].scheme(), u"https"_s);
        }
        // Links 1 and 2 share one site, and links 3 and 4 each go to a different site.
        QVERIFY(opened[1].host().endsWith(u"dune-hd.com"_s));
        QVERIFY(opened[2].host().endsWith(u"dune-hd.com"_s));
        QVERIFY(opened[3].host().endsWith(u"zidoo.tv"_s));
        QVERIFY(opened[4].host().contains(u"zappiti"_s));
        QVERIFY(m_window->isVisible());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
