#include "explorer_entry.h"
#include "log_router.h"
#include "window_fixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

class TestExplorerEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::TempHome> m_home;
    QStringList m_log;
    QString m_exe;

    QString entryPath() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications/QARN.desktop"_s;
    }
    QString entryText() const { return fixture::readFile(entryPath()); }
    // The value of a key of the entry's main group, as written in the file.
    QString entryValue(const QString& key) const {
        for (const QString& line : entryText().split(u'\n')) {
            if (line.startsWith(key + u'=')) {
                return line.sliced(key.size() + 1);
            }
        }
        return {};
    }
    QString makeExe(const QString& folder) {
        QDir().mkpath(m_home->path(folder));
        const QString exe = m_home->path(folder + u"/qarn"_s);
        fixture::writeFile(exe, "#!/bin/sh\n");
        // GIO offers only entries whose program it can run.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        fixture::useSystem(u"someone"_s, exe);
        return exe;
    }
    void validate() {
        const QString tool = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        if (tool.isEmpty()) {
            qInfo("desktop-file-validate is not installed; the entry's format is not checked");
            return;
        }
        QProcess process;
        process.start(tool, {entryPath()});
        QVERIFY(process.waitForFinished(30000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0 && !output.contains(u"error"_s), qPrintable(output));
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<fixture::TempHome>();
        m_log.clear();
        Set_Log_Sink([this](const QString& line) { m_log << line; });
        m_exe = makeExe(u"bin"_s);
    }
    void cleanup() { Set_Log_Sink({}); }

    void registersACompleteEntry() {
        QVERIFY(!Is_Shell_Verb_Registered(u"QARN"_s));
        QVERIFY(Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Registry: Add Ok."_s});
        QVERIFY(Is_Shell_Verb_Registered(u"QARN"_s));
        QCOMPARE(entryValue(u"Name"_s), u"Play with QARN VIXU"_s);
        QCOMPARE(entryValue(u"Icon"_s), m_home->path(u"bin/qarn.png"_s));
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(m_exe));
        QCOMPARE(entryValue(u"NoDisplay"_s), QString());  // it would hide the entry from "Open With"
        QVERIFY(entryValue(u"MimeType"_s).contains(u"inode/directory;"_s));
        validate();

        // Complete already: nothing written, nothing logged.
        m_log.clear();
        QVERIFY(!Reg_Shell_Menu());
        QVERIFY(m_log.isEmpty());
    }

    // GIO-based file managers (GNOME Files, Nemo, Thunar) offer the entry for
    // video and audio files, playlists and folders once it is added, and no
    // more once it is removed.
    void offeredByGioForMedia_data() {
        QTest::addColumn<QString>("type");
        for (const char* type :
             {"video/x-matroska", "video/mp4", "video/x-msvideo", "video/mp2t", "audio/mpeg", "audio/flac",
              "audio/x-mpegurl", "audio/x-scpls", "application/x-cd-image", "inode/directory"}) {
            QTest::newRow(type) << QString::fromLatin1(type);
        }
    }
    void offeredByGioForMedia() {
        QFETCH(QString, type);
        const QString gio = QStandardPaths::findExecutable(u"gio"_s);
        if (gio.isEmpty() || QStandardPaths::findExecutable(u"update-desktop-database"_s).isEmpty()) {
            QSKIP("gio or update-desktop-database is not installed");
        }
        const auto offered = [&gio, &type]() {
            QProcess process;
            process.start(gio, {u"mime"_s, type});
            if (!process.waitForFinished(30000)) {
                return false;
            }
            const QString output = QString::fromUtf8(process.readAllStandardOutput());
            return output.section(u"Registered applications:"_s, 1).contains(u"QARN.desktop"_s);
        };
        QVERIFY(!offered());
        QVERIFY(Reg_Shell_Menu());
        QVERIFY(offered());
        QVERIFY(Unreg_Shell_Menu());
        QVERIFY(!offered());
    }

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
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(oldExe));
        QVERIFY(Unreg_Shell_Menu());
        QVERIFY(Reg_Shell_Menu());
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(newExe));
        QCOMPARE(entryValue(u"Icon"_s), m_home->path(u"moved/qarn.png"_s));
    }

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
        QVERIFY(!QFile::exists(entryPath()));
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
        QCOMPARE(m_log, (QStringList{u"Error deleting key: command"_s, u"Registry: Delete Ok."_s}));
    }

    // Blanks, quotes, dollars, backslashes and percent signs in the path
    // survive the command line's quoting.
    void quotesAnAwkwardPath() {
        const QString exe = makeExe(u"My $HOME \"x\" 100%\\dir"_s);
        QVERIFY(Reg_Shell_Menu());
        QCOMPARE(entryValue(u"Exec"_s), u"\"%1\" %f PLAY"_s.arg(QString(exe)
                                                                    .replace(u"\\"_s, u"\\\\\\\\"_s)
                                                                    .replace(u"\""_s, u"\\\\\""_s)
                                                                    .replace(u"$"_s, u"\\\\$"_s)
                                                                    .replace(u"%"_s, u"%%"_s)));
        validate();
    }

    void reportsAMissingProgram() {
        const QString missing = m_home->path(u"gone/qarn"_s);
        fixture::useSystem(u"someone"_s, missing);
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Registry: No file: "_s + missing});
        QVERIFY(!QFile::exists(entryPath()));
    }

    void reportsAnUnusableFolder() {
        // The folder for the entries cannot exist where a file stands.
        fixture::writeFile(m_home->path(u"blocked"_s), "file");
        qputenv("XDG_DATA_HOME", m_home->path(u"blocked"_s).toLocal8Bit());
        QVERIFY(!Reg_Shell_Menu());
        QCOMPARE(m_log, QStringList{u"Key creation error: shell"_s});
    }
};

QTEST_MAIN(TestExplorerEntry)
#include "tst_explorer_entry.moc"
