/*
 * Checks withoutQtOptions, which takes a full argument list and drops Qt's own command-line
 * options together with their values, leaving the program name and what the user gave, such as a
 * media path and PLAY.
 */
#include "qt_options.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qtOptionsAreNoMediaPath_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        const QString exe = u"qarn"_s;
        const QString film = u"/srv/media/film.mkv"_s;
        QTest::newRow("none") << QStringList{exe} << QStringList{exe};
        QTest::newRow("path and PLAY") << QStringList{exe, film, u"PLAY"_s} << QStringList{exe, film, u"PLAY"_s};
        // A value-taking option swallows the following word; "-style=fusion" carries its value and
        // swallows nothing.
        QTest::newRow("style and its value") << QStringList{exe, u"-style"_s, u"fusion"_s} << QStringList{exe};
        QTest::newRow("style=value, then a path")
            << QStringList{exe, u"-style=fusion"_s, film} << QStringList{exe, film};
        QTest::newRow("double dash") << QStringList{exe, u"--platform"_s, u"offscreen"_s, film}
                                     << QStringList{exe, film};
        QTest::newRow("flags") << QStringList{exe, u"-reverse"_s, u"--widgetcount"_s, film, u"PLAY"_s}
                               << QStringList{exe, film, u"PLAY"_s};
        QTest::newRow("debugger") << QStringList{exe, u"-qmljsdebugger=port:1234"_s} << QStringList{exe};
        // "fusion" stays because it follows a path, not an option.
        QTest::newRow("a path named like a value stays")
            << QStringList{exe, film, u"fusion"_s} << QStringList{exe, film, u"fusion"_s};
        // An option that wants a value but comes last is still dropped.
        QTest::newRow("an option's value at the end") << QStringList{exe, u"-stylesheet"_s} << QStringList{exe};
    }
    void qtOptionsAreNoMediaPath() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        QCOMPARE(withoutQtOptions(args), expected);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
