/*
 * Tests how the program adds, detects and removes its "Play with QARN VIXU" menu entry through
 * Reg_Shell_Menu, Unreg_Shell_Menu and Is_Shell_Verb_Registered. init gives each test a fresh
 * temporary home, a fake qarn shell script registered as the program, and folders that make four
 * file managers count as present. Every log line is captured through the log sink, so tests can
 * compare the exact messages. Results are checked in the program's own record file and in each
 * file manager's entry, and some tests run those entries as real command lines.
 */
#include "explorer_entry.h"
#include "log_router.h"
#include "window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

class TestExplorerEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    // Filled by the sink installed in init; tests clear it just before the call whose messages
    // they compare.
    QStringList m_log;
    // Path of the fake executable from makeExe; tests that move or recreate the home reassign it.
    QString m_exe;

    static QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
    static QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }
    // The program's own record of the entry.
    QString entryPath() const { return dataHome() + u"/qarn/QARN.menu-entry"_s; }
    // Reads the file anew on each call, so edits a test writes to the record are seen at once.
    QString entryText() const { return fixture::readFile(entryPath()); }
    // The value of a key of the record's main group, as written in the file.
    QString entryValue(const QString& key) const { return valueIn(entryText(), key); }
    // Returns everything after "key=" on the first line that starts with it, untrimmed and
    // regardless of group; "Exec" on the line Exec="/h/bin/qarn" %f PLAY gives "/h/bin/qarn" %f
    // PLAY with its quotes. A missing key and an empty value both give an empty string.
    static QString valueIn(const QString& text, const QString& key) {
        for (const QString& line : text.split(u'\n')) {
            if (line.startsWith(key + u'=')) {
                return line.sliced(key.size() + 1);
            }
        }
        return {};
    }
    // Each file manager's entry, and the folder or file that makes it count as present.
    static QString nautilusScript() { return dataHome() + u"/nautilus/scripts/Play with QARN VIXU"_s; }
    static QString nemoAction() { return dataHome() + u"/nemo/actions/qarn.nemo_action"_s; }
    static QString dolphinMenu() { return dataHome() + u"/kio/servicemenus/qarn.desktop"_s; }
    static QString thunarActions() { return configHome() + u"/Thunar/uca.xml"_s; }
    // Dolphin is made present here by its data folder; writesForFileManagersPresent also covers
    // its settings file.
    static void makeFileManagersPresent() {
        QDir().mkpath(dataHome() + u"/nautilus"_s);
        QDir().mkpath(dataHome() + u"/nemo"_s);
        QDir().mkpath(dataHome() + u"/dolphin"_s);
        QDir().mkpath(configHome() + u"/Thunar"_s);
    }
    // Creates the folder, writes the script, makes it owner-executable and registers it through
    // fixture::useSystem for "someone". A second call therefore moves the registered program to
    // the new path.
    QString makeExe(const QString& folder) {
        QDir().mkpath(m_home->path(folder));
        const QString exe = m_home->path(folder + u"/qarn"_s);
        // Records its arguments, one a line, so that an entry's command can be run.
        fixture::writeFile(exe, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$QARN_TEST_ARGS\"\n");
        // Without the execute bit, neither run nor the entries' commands could start it.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        fixture::useSystem(u"someone"_s, exe);
        return exe;
    }
    // Runs `program` with `arguments` in `folder`; what the fake qarn got.
    QStringList run(const QString& program, const QStringList& arguments, const QString& folder) {
        const QString record = m_home->path(u"args"_s);
        // Clears the record so only this run's arguments are returned.
        QFile::remove(record);
        QProcess process;
        process.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QARN_TEST_ARGS"_s, record);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        // Returns a one-element sentinel list so that a hang shows up in the comparison rather
        // than as an empty result.
        if (!process.waitForFinished(30000)) {
            return {u"did not end"_s};
        }
        // The script starts the program in the background: wait for its line.
        for (int i = 0; i < 3000 && !fixture::readFile(record).endsWith(u"PLAY\n"_s); ++i) {
            QTest::qWait(10);
        }
        return fixture::readFile(record).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void init() {
        // A new TempHome per test, so no entry or file manager folder carries over between tests.
        m_home = std::make_unique<fixture::TempHome>();
        m_log.clear();
        // The lambda captures this; cleanup installs an empty sink so it does not outlive the
        // test.
        Set_Log_Sink([this](const QString& line) { m_log << line; });
        m_exe = makeExe(u"bin"_s);
        makeFileManagersPresent();
    }
    void cleanup() { Set_Log_Sink({}); }

    void registersACompleteEntry() {
        QVERIFY(!Is_Shell_Verb_Registered(u"QARN"_s));
        QVERIFY(Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Registry: Add Ok."_s});
        QVERIFY(Is_Shell_Verb_Registered(u"QARN"_s));
        QCOMPARE(entryValue(u"Name"_s), u"Play with QARN VIXU"_s);
        QCOMPARE(entryValue(u"Icon"_s), m_home->path(u"bin/qarn.png"_s));
        // The record uses double quotes and %f, a single file; Nemo's entry below uses single
        // quotes and %F.
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(m_exe));
        // The record is no application, and nothing is written where
        // applications live.
        QCOMPARE(entryValue(u"Type"_s), QString());
        QVERIFY(!QDir(dataHome() + u"/applications"_s).exists());

        // Each file manager's own entry, for every file and folder.
        const QString nemo = fixture::readFile(nemoAction());
        QVERIFY(nemo.startsWith(u"[Nemo Action]\n"_s));
        QCOMPARE(valueIn(nemo, u"Name"_s), u"Play with QARN VIXU"_s);
        QCOMPARE(valueIn(nemo, u"Exec"_s), u"'%1' %F PLAY"_s.arg(m_exe));
        QCOMPARE(valueIn(nemo, u"Selection"_s), u"s"_s);
        QCOMPARE(valueIn(nemo, u"Extensions"_s), u"any;"_s);
        QCOMPARE(valueIn(nemo, u"Quote"_s), u"double"_s);
        const QString dolphin = fixture::readFile(dolphinMenu());
        QCOMPARE(valueIn(dolphin, u"Type"_s), u"Service"_s);
        QCOMPARE(valueIn(dolphin, u"MimeType"_s), u"all/all;"_s);
        QCOMPARE(valueIn(dolphin, u"Name"_s), u"Play with QARN VIXU"_s);
        QCOMPARE(valueIn(dolphin, u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(m_exe));
        QVERIFY(QFileInfo(dolphinMenu()).isExecutable());  // KIO takes no other
        const QString thunar = fixture::readFile(thunarActions());
        QVERIFY(thunar.contains(u"<name>Play with QARN VIXU</name>"_s));
        QVERIFY(thunar.contains(u"<command>'%1' %f PLAY</command>"_s.arg(m_exe)));
        QVERIFY(thunar.contains(u"<directories/>"_s) && thunar.contains(u"<video-files/>"_s));
        QVERIFY(QFileInfo(nautilusScript()).isExecutable());

        // Complete already: nothing written, nothing logged.
        m_log.clear();
        // False here means nothing needed writing, not failure: the entry is already complete.
        QVERIFY(!Reg_Shell_Menu());
        QVERIFY(m_log.isEmpty());
    }

    // The script that Nautilus runs with the names selected in the folder it
    // shows (relative to it) starts the program once per name with the full
    // path and "PLAY"; so does Dolphin's command line.
    void commandsStartTheProgramWithThePath() {
        QVERIFY(Reg_Shell_Menu());
        const QString folder = m_home->path(u"My Films"_s);
        QDir().mkpath(folder + u"/Holiday 'A'"_s);
        QCOMPARE(run(nautilusScript(), {u"Holiday 'A'"_s}, folder),
                 (QStringList{folder + u"/Holiday 'A'"_s, u"PLAY"_s}));
        // splitCommand removes the quoting, then %f is replaced by a path the way the file manager
        // would substitute it.
        QStringList dolphin = QProcess::splitCommand(valueIn(fixture::readFile(dolphinMenu()), u"Exec"_s));
        dolphin.replace(dolphin.indexOf(u"%f"_s), folder);
        QCOMPARE(dolphin, (QStringList{m_exe, folder, u"PLAY"_s}));
    }

    // No file manager ever takes the program as the default application of
    // a folder or a video, neither before nor after the entry is added (also
    // over an entry an older version made), with only the program's entry
    // present to choose from.
    void neverADefaultApplication_data() {
        QTest::addColumn<bool>("olderEntry");
        QTest::newRow("new") << false;
        QTest::newRow("over an older version's entry") << true;
    }
    // Needs gio and update-desktop-database. Pointing the XDG system directories at empty folders
    // leaves only files under the temporary home for gio to choose from.
    void neverADefaultApplication() {
        QFETCH(bool, olderEntry);
        const QString gio = QStandardPaths::findExecutable(u"gio"_s);
        const QString database = QStandardPaths::findExecutable(u"update-desktop-database"_s);
        if (gio.isEmpty() || database.isEmpty()) {
            QSKIP("gio or update-desktop-database is not installed");
        }
        // Nothing of the system's: only what this test writes can be chosen.
        const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
        const QByteArray savedConfigDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_DATA_DIRS", m_home->path(u"no-system-data"_s).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_home->path(u"no-system-config"_s).toLocal8Bit());
        // Returns gio's text report of the default and other applications for a MIME type.
        const auto chosen = [&gio](const QString& type) {
            QProcess process;
            process.start(gio, {u"mime"_s, type});
            process.waitForFinished(30000);
            return QString::fromUtf8(process.readAllStandardOutput());
        };
        const QString applications = dataHome() + u"/applications"_s;
        if (olderEntry) {
            QDir().mkpath(applications);
            fixture::writeFile(applications + u"/QARN.desktop"_s,
                               "[Desktop Entry]\nType=Application\nName=Play with QARN VIXU\nExec=\"" +
                                   m_exe.toUtf8() + "\" %f PLAY\nMimeType=inode/directory;video/x-matroska;\n");
            QProcess::execute(database, {applications});
            // Confirms the old-style .desktop file with a MimeType line really makes gio pick a
            // default, so the check after registering means something.
            QVERIFY(chosen(u"inode/directory"_s).contains(u"Default application"_s));  // how it went wrong
            // The older file alone counts as registered, yet Reg_Shell_Menu at 183 still returns
            // true and deletes it, as checked at 189.
            QVERIFY(Is_Shell_Verb_Registered(u"QARN"_s));
        }
        // Only the fresh case is checked before registering, since the older entry is expected to
        // be chosen.
        for (const QString& type : {u"inode/directory"_s, u"video/x-matroska"_s}) {
            if (!olderEntry) {
                QVERIFY2(!chosen(type).contains(u"QARN"_s), qPrintable(chosen(type)));
            }
        }
        QVERIFY(Reg_Shell_Menu());
        for (const QString& type : {u"inode/directory"_s, u"video/x-matroska"_s}) {
            const QString answer = chosen(type);
            QVERIFY2(answer.contains(u"No default applications"_s) && !answer.contains(u"QARN"_s),
                     qPrintable(answer));
        }
        QVERIFY(!QFile::exists(applications + u"/QARN.desktop"_s));
        qputenv("XDG_DATA_DIRS", savedDirs);
        qputenv("XDG_CONFIG_DIRS", savedConfigDirs);
    }

    // The entry goes only to the file managers whose folder or settings
    // file is there; removing takes it from all.
    void writesForFileManagersPresent_data() {
        QTest::addColumn<QString>("present");  // below the data or config folder
        QTest::addColumn<QString>("entry");
        QTest::newRow("Nautilus") << u"data:nautilus"_s << u"nautilus"_s;
        QTest::newRow("Nemo") << u"data:nemo"_s << u"nemo"_s;
        QTest::newRow("Dolphin's settings") << u"config:dolphinrc"_s << u"dolphin"_s;
        QTest::newRow("Dolphin's data") << u"data:dolphin"_s << u"dolphin"_s;
        QTest::newRow("Thunar") << u"config:Thunar"_s << u"thunar"_s;
    }
    void writesForFileManagersPresent() {
        QFETCH(QString, present);
        QFETCH(QString, entry);
        // Replacing the home drops the folders init created, so only the one created below makes a
        // file manager present.
        m_home = std::make_unique<fixture::TempHome>();  // none present
        m_exe = makeExe(u"bin"_s);
        // For example "config:dolphinrc" gives base configHome and name "dolphinrc", which is
        // written as a file, while every other name becomes a folder.
        const QString base = present.section(u':', 0, 0) == u"data"_s ? dataHome() : configHome();
        const QString name = present.section(u':', 1);
        if (name == u"dolphinrc"_s) {
            QDir().mkpath(base);
            fixture::writeFile(base + u'/' + name, "[General]\n");
        } else {
            QDir().mkpath(base + u'/' + name);
        }
        QVERIFY(Reg_Shell_Menu());
        const QMap<QString, QString> entries{{u"nautilus"_s, nautilusScript()},
                                             {u"nemo"_s, nemoAction()},
                                             {u"dolphin"_s, dolphinMenu()},
                                             {u"thunar"_s, thunarActions()}};
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            // Exactly the entry of the present file manager must exist, and no other.
            QCOMPARE(QFile::exists(it.value()), it.key() == entry);
        }
        QVERIFY(Unreg_Shell_Menu());
        for (const QString& path : entries) {
            // Thunar's shared uca.xml may stay after removal; keepsThunarsOtherActions checks its
            // content.
            QVERIFY(!QFile::exists(path) || path == thunarActions());
        }
        QVERIFY(!Is_Shell_Verb_Registered(u"QARN"_s));
    }

    // Thunar keeps all custom actions in one file: the user's own stay.
    void keepsThunarsOtherActions() {
        const QByteArray own = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Mine</name>\n"
                               "\t<unique-id>1-1</unique-id>\n\t<command>mine %f</command>\n</action>\n</actions>\n";
        fixture::writeFile(thunarActions(), own);
        QVERIFY(Reg_Shell_Menu());
        const QString written = fixture::readFile(thunarActions());
        QVERIFY(written.contains(u"<name>Mine</name>"_s));
        // The user's action plus the program's one.
        QCOMPARE(written.count(u"<action>"_s), 2);
        QVERIFY(Unreg_Shell_Menu());
        // Removal must restore the user's file byte for byte.
        QCOMPARE(fixture::readFile(thunarActions()).toUtf8(), own);
    }

    // Dropping only Name makes the record incomplete: registering again logs Add Ok., restores the
    // Name and leaves Exec as it was.
    void fillsOnlyWhatIsMissing() {
        QVERIFY(Reg_Shell_Menu());
        const QString withoutName =
            entryText().remove(QRegularExpression(u"^Name=.*\n"_s, QRegularExpression::MultilineOption));
        fixture::writeFile(entryPath(), withoutName.toUtf8());
        m_log.clear();
        QVERIFY(Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Registry: Add Ok."_s});
        QCOMPARE(entryValue(u"Name"_s), u"Play with QARN VIXU"_s);
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(m_exe));
    }

    // Values present are kept even when they name an older executable;
    // removing and adding again takes the new one.
    void keepsValuesOfAMovedProgram() {
        QVERIFY(Reg_Shell_Menu());
        const QString oldExe = m_exe;
        const QString newExe = makeExe(u"moved"_s);
        // After the move the entry is still complete, so nothing is rewritten and Exec keeps the
        // old path.
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(oldExe));
        QVERIFY(Unreg_Shell_Menu());
        QVERIFY(Reg_Shell_Menu());
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(newExe));
        QCOMPARE(entryValue(u"Icon"_s), m_home->path(u"moved/qarn.png"_s));
        QCOMPARE(valueIn(fixture::readFile(nemoAction()), u"Exec"_s), u"'%1' %F PLAY"_s.arg(newExe));
    }

    // With no entry, removal returns false and logs one error for the command and one for the
    // entry itself.
    void removes_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("complete entry") << true << true << QStringList{u"Registry: Delete Ok."_s};
        QTest::newRow("no entry") << false << false
                                  << QStringList{u"Error deleting key: command"_s, u"Error deleting key: QARN"_s};
    }
    void removes() {
        QFETCH(bool, registered);
        QFETCH(bool, result);
        QFETCH(QStringList, log);
        if (registered) {
            QVERIFY(Reg_Shell_Menu());
        }
        m_log.clear();
        QCOMPARE(Unreg_Shell_Menu(), result);
        QCOMPARE(m_log, log);
        for (const QString& path : {entryPath(), nautilusScript(), nemoAction(), dolphinMenu()}) {
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        }
        QVERIFY(!fixture::readFile(thunarActions()).contains(u"QARN"_s));
    }

    // An entry without its command still counts as present.
    void detectsAnEntryWithoutCommand() {
        QVERIFY(Reg_Shell_Menu());
        const QString withoutExec =
            entryText().remove(QRegularExpression(u"^Exec=.*\n"_s, QRegularExpression::MultilineOption));
        fixture::writeFile(entryPath(), withoutExec.toUtf8());
        QVERIFY(Is_Shell_Verb_Registered(u"QARN"_s));
        m_log.clear();
        QVERIFY(Unreg_Shell_Menu());
        // A missing Exec logs the command error, yet the rest is still removed and the call
        // succeeds.
        QCOMPARE(m_log, (QStringList{u"Error deleting key: command"_s, u"Registry: Delete Ok."_s}));
    }

    // Blanks, quotes, dollars, backslashes and percent signs in the path
    // survive each command line's quoting.
    void quotesAnAwkwardPath() {
        // The folder name holds a blank, $, double and single quotes, % and a backslash.
        const QString exe = makeExe(u"My $HOME \"x\" 'y' 100%\\dir"_s);
        QVERIFY(Reg_Shell_Menu());
        // The expected value quadruples each backslash, writes a double quote as two backslashes
        // and the quote, and $ as two backslashes and $. % is doubled, so 100% appears as 100%%.
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(QString(exe)
                                                                    .replace(u"\\"_s, u"\\\\\\\\"_s)
                                                                    .replace(u"\""_s, u"\\\\\""_s)
                                                                    .replace(u"$"_s, u"\\\\$"_s)
                                                                    .replace(u"%"_s, u"%%"_s)));
        const QString folder = m_home->path(u"films"_s);
        QDir().mkpath(folder);
        // The script gets the relative name "films" from the home folder and must pass the
        // absolute path on.
        QCOMPARE(run(nautilusScript(), {u"films"_s}, m_home->path(QString())),
                 (QStringList{folder, u"PLAY"_s}));
        // Shell single-quoting: each ' becomes '\'' so that 'y' inside the path survives.
        const QString quoted = u"'"_s + QString(exe).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
        QCOMPARE(valueIn(fixture::readFile(nemoAction()), u"Exec"_s),
                 QString(quoted).replace(u"\\"_s, u"\\\\"_s) + u" %F PLAY"_s);
        QVERIFY(fixture::readFile(thunarActions())
                    .contains(u"<command>"_s + QString(quoted).replace(u"%"_s, u"%%"_s).toHtmlEscaped() +
                              u" %f PLAY</command>"_s));
    }

    void reportsAMissingProgram() {
        const QString missing = m_home->path(u"gone/qarn"_s);
        // Registers a path with no file, so the fake executable from init is no longer the
        // program.
        fixture::useSystem(u"someone"_s, missing);
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Registry: No file: "_s + missing});
        QVERIFY(!QFile::exists(entryPath()));
    }

    // No file manager to offer the entry: the place for it is missing.
    void reportsNoFileManager() {
        // A fresh home with no file manager folder; the executable alone is not enough to
        // register.
        m_home = std::make_unique<fixture::TempHome>();
        m_exe = makeExe(u"bin"_s);
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Key creation error: shell"_s});
        QVERIFY(!QFile::exists(entryPath()));
    }

    void reportsAnUnusableFolder() {
        // The program's own folder cannot exist where a file stands.
        fixture::writeFile(dataHome() + u"/qarn"_s, "file");
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Key creation error: QARN"_s});
    }
};

QTEST_MAIN(TestExplorerEntry)
#include "tst_explorer_entry.moc"
