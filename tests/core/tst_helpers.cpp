/*
 * Checks the shared helpers: integer parsing, rounding, path and exception text, switch controls,
 * timers, the process lookup, the version and the user name. The process table and system
 * information sit behind platform setters that return the object they replace; a test puts in a
 * fake, checks, and hands the previous one back so later tests see the real system again.
 */
#include "errors.h"
#include "helpers.h"
#include "process_table.h"
#include "system_info.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Stands in for a switch control: `checked` with a change signal that fires
// only on a real change, `enabled`, and the integer `Tag`.
class FakeSwitch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY toggled)
    Q_PROPERTY(bool enabled MEMBER m_enabled)
    Q_PROPERTY(int Tag MEMBER m_tag)
public:
    bool isChecked() const { return m_checked; }
    // Emits toggled only when the state changes, so a QSignalSpy on it counts real changes only.
    void setChecked(bool on) {
        if (on != m_checked) {
            m_checked = on;
            Q_EMIT toggled(on);
        }
    }
    // Public so a test can set it directly; the helpers reach it through the "enabled" property.
    bool m_enabled = true;
    int m_tag = 0;
Q_SIGNALS:
    void toggled(bool on);

private:
    bool m_checked = false;
};

// Serves a fixed list as the process table; each entry is one process's short name followed by its
// full name or path.
class FakeProcesses final : public platform::ProcessTable {
public:
    explicit FakeProcesses(QList<QStringList> list) : m_list(std::move(list)) {}
    QList<QStringList> snapshot() const override { return m_list; }
    QList<QStringList> m_list;
};

// Fixed user and an empty file version, with which Get_App_Version must give "------".
class FakeSystemInfo final : public platform::SystemInfo {
public:
    QString userName() const override { return u"tester"_s; }
    QString fileVersion() const override { return {}; }
    QString executablePath() const override { return {}; }
};

}  // namespace

class TestHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Dark by an exact name from the lists or by "Dark" with a capital anywhere in the name; a
    // prefix of a listed name or a lower-case "dark" is not enough.
    void isDarkStyle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Carbon") << u"Carbon"_s << true;
        QTest::newRow("Glow") << u"Glow"_s << true;
        QTest::newRow("Glossy 2, first list") << u"Glossy 2"_s << true;
        QTest::newRow("Glossy, second list") << u"Glossy"_s << true;
        QTest::newRow("Black Rock, last of the lists") << u"Black Rock"_s << true;
        QTest::newRow("Dark anywhere") << u"Sky Dark Blue"_s << true;
        QTest::newRow("dark in lower case") << u"Sky dark Blue"_s << false;
        QTest::newRow("part of a listed name") << u"Glos"_s << false;
        QTest::newRow("Windows") << u"Windows"_s << false;
        QTest::newRow("default style") << u"Smokey Quartz Kamri"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }
    void isDarkStyle() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QCOMPARE(Is_Dark_Style(name), dark);
    }

    // Decimal with an optional minus, or hex after $ or 0x; a leading blank passes and a trailing
    // one raises EConvertError. The range is a 32-bit int: -2147483648 passes as int(0x80000000),
    // and 2147483648, one past the maximum, raises.
    void strToIntSafe_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("raises");
        QTest::newRow("empty") << u""_s << 0 << false;
        QTest::newRow("-1") << u"-1"_s << -1 << false;
        QTest::newRow("0") << u"0"_s << 0 << false;
        QTest::newRow("42") << u"42"_s << 42 << false;
        QTest::newRow("hex $") << u"$FF"_s << 255 << false;
        QTest::newRow("hex 0x") << u"0x10"_s << 16 << false;
        QTest::newRow("leading blank") << u" 7"_s << 7 << false;
        QTest::newRow("int32 min") << u"-2147483648"_s << int(0x80000000) << false;
        QTest::newRow("letters") << u"abc"_s << 0 << true;
        QTest::newRow("decimal point") << u"12.5"_s << 0 << true;
        QTest::newRow("trailing blank") << u"7 "_s << 0 << true;
        QTest::newRow("sign only") << u"-"_s << 0 << true;
        QTest::newRow("too big") << u"2147483648"_s << 0 << true;
    }
    void strToIntSafe() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, raises);
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, Str_To_Int_Safe(text));
        } else {
            QCOMPARE(Str_To_Int_Safe(text), value);
        }
    }

    // Ties go to the even quotient: 2250/100 = 22.5 gives 22 and 2350/100 = 23.5 gives 24,
    // -2350/100 gives -24, other values round to nearest. The last row's quotient, 3e9, exceeds
    // int, so the result must stay 64-bit.
    void divideHalfEven_data() {
        QTest::addColumn<qint64>("numerator");
        QTest::addColumn<qint64>("denominator");
        QTest::addColumn<qint64>("quotient");
        QTest::newRow("half down to even") << qint64(2250) << qint64(100) << qint64(22);
        QTest::newRow("half up to even") << qint64(2350) << qint64(100) << qint64(24);
        QTest::newRow("below half") << qint64(2249) << qint64(100) << qint64(22);
        QTest::newRow("above half") << qint64(2251) << qint64(100) << qint64(23);
        QTest::newRow("negative half to even") << qint64(-2350) << qint64(100) << qint64(-24);
        QTest::newRow("negative above half") << qint64(-2251) << qint64(100) << qint64(-23);
        QTest::newRow("beyond int") << qint64(100) * 3'000'000'000LL << qint64(100) << qint64(3'000'000'000LL);
    }
    void divideHalfEven() {
        QFETCH(qint64, numerator);
        QFETCH(qint64, denominator);
        QFETCH(qint64, quotient);
        QCOMPARE(Divide_Half_Even(numerator, denominator), quotient);
    }

    // Adds the character only when the text does not already end with it; empty text stays empty.
    void addLastChar_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appended") << uR"(\\NAS\Music)"_s << uR"(\\NAS\Music\)"_s;
        QTest::newRow("already there") << uR"(C:\)"_s << uR"(C:\)"_s;
        QTest::newRow("empty stays empty") << u""_s << u""_s;
    }
    void addLastChar() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Add_Last_Char(text, u'\\'), expected);
    }

    // The text is the class name, CRLF, then "Message:" and the message; a second argument adds a
    // third line.
    void exceptionText() {
        const EConvertError e(u"'x' is not a valid integer value"_s);
        QCOMPARE(Exception_Text(e), u"EConvertError\r\nMessage:'x' is not a valid integer value"_s);
        QCOMPARE(Exception_Text(e, u"http://127.0.0.1/x"_s).split(u"\r\n"_s).size(), 3);
        QCOMPARE(Exception_Class_Name(std::runtime_error("x")), u"std::runtime_error"_s);
    }

    // Only the exact "Off" turns an enabled switch off; lower-case "off" and empty text turn it
    // on, and a disabled switch stays off whatever the text.
    void switchHelpers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("on");
        QTest::newRow("Off") << u"Off"_s << true << false;
        QTest::newRow("On") << u"On"_s << true << true;
        QTest::newRow("on in lower case") << u"on"_s << true << true;
        QTest::newRow("off in lower case") << u"off"_s << true << true;
        QTest::newRow("empty") << u""_s << true << true;
        QTest::newRow("On but disabled") << u"On"_s << false << false;
    }
    void switchHelpers() {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, on);
        FakeSwitch control;
        control.m_enabled = enabled;
        QSignalSpy changes(&control, &FakeSwitch::toggled);
        Str_To_Switch(&control, text, 0);
        QCOMPARE(control.isChecked(), on);
        QCOMPARE(changes.size(), on ? 1 : 0);  // a change event only on a real change
        // Writing back what Switch_To_Str read must not toggle the switch again.
        Str_To_Switch(&control, Switch_To_Str(&control, 0), 0);
        QCOMPARE(changes.size(), on ? 1 : 0);  // round trip leaves it unchanged

        // With 1 as last argument Tag holds 1 or 0, and Switch_To_Str with 1 gives On or Off to
        // match.
        Str_To_Switch(&control, text, 1);
        QCOMPARE(control.m_tag, on ? 1 : 0);
        QCOMPARE(Switch_To_Str(&control, 1), on ? u"On"_s : u"Off"_s);
    }

    // After 300 ms of a 1000 ms interval, more than 900 ms left shows the interval began again
    // rather than continuing with about 700 ms.
    void timerRestartGivesAFullInterval() {
        QTimer timer;
        timer.setInterval(1000);
        timer.start();
        QTest::qWait(300);
        Timer_Restart(&timer);
        QVERIFY(timer.isActive());
        QVERIFY2(timer.remainingTime() > 900, "restart must begin a new full interval");
        Timer_Off(&timer);
        QVERIFY(!timer.isActive());
        Timer_Restart(&timer);  // also starts a stopped timer
        QVERIFY(timer.isActive());
    }

    // A name matches a process's whole name or the file name at its end,
    // in any letter case.
    void processRunning_data() {
        // "dadid.exe" matches the file name after the last backslash of the DADID path in another
        // case, "tool.exe" the part after "D:"; "DADID", "ID.exe", "DADID.ex" and "bin/bash" are
        // only pieces and fail.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("running");
        QTest::newRow("file name, other case") << u"dadid.exe"_s << true;
        QTest::newRow("short name") << u"BASH"_s << true;
        QTest::newRow("whole name") << u"/usr/bin/bash"_s << true;
        QTest::newRow("after a drive colon") << u"tool.exe"_s << true;
        QTest::newRow("folder, not file") << u"DADID"_s << false;
        QTest::newRow("end of a file name") << u"ID.exe"_s << false;
        QTest::newRow("file name and more") << u"DADID.ex"_s << false;
        QTest::newRow("part of a path") << u"bin/bash"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void processRunning() {
        QFETCH(QString, name);
        QFETCH(bool, running);
        // The fake replaces the real table; the returned previous table is put back below.
        auto previous = platform::setProcessTable(std::make_unique<FakeProcesses>(QList<QStringList>{
            {u"bash"_s, u"/usr/bin/bash"_s},
            {u"wine64-preload"_s, uR"(C:\Program Files\DADID\DADID.exe)"_s},
            {u"wine"_s, u"D:tool.exe"_s},
        }));
        QCOMPARE(Is_Process_Running(name), running);
        platform::setProcessTable(std::move(previous));
    }

    // The real table sees this very test.
    void thisProcessIsRunning() { QVERIFY(Is_Process_Running(u"tst_helpers"_s)); }

    void versionAndUser() {
        // The real version has four dot-separated numbers.
        QVERIFY(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+\\.\\d+$"_s).match(Get_App_Version()).hasMatch());
        QVERIFY(!Get_User_Name().isEmpty());
        auto previous = platform::setSystemInfo(std::make_unique<FakeSystemInfo>());
        // The fake's empty file version gives "------".
        QCOMPARE(Get_App_Version(), u"------"_s);
        QCOMPARE(Get_User_Name(), u"tester"_s);
        // Restores the real system information for later tests.
        platform::setSystemInfo(std::move(previous));
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
