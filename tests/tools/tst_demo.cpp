// The demo as a user meets it: the companion stand-in prints a push only when
// it differs from the one before, and the settings that scripts/run-demo
// starts the window with show the number pad.

#include "control_pad.h"
#include "window_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// Posts `body` to the stand-in as the status push does and waits for its answer.
QByteArray push(quint16 port, const QByteArray& body) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000)) {
        return {};
    }
    socket.write("POST /?TEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/text; charset=utf-8\r\n"
                 "Content-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    while (socket.waitForReadyRead(10000)) {
        answer += socket.readAll();
    }
    return answer;
}

QByteArray pushBody(const char* state, int volume) {
    return "%3Caction%3ESTATUS_QARN%3C/action%3E%3Cplayer_state%3E" + QByteArray(state) +
           "%3C/player_state%3E%3Cvolume%3E" + QByteArray::number(volume) + "%3C/volume%3E";
}

}  // namespace

class TestDemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void companionPrintsChanges_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("pushes");
        QTest::addColumn<int>("printed");
        const QByteArray a = pushBody("playing", 50);
        const QByteArray b = pushBody("playing", 35);
        QTest::newRow("the same push again and again") << QStringList() << QList<QByteArray>{a, a, a} << 1;
        QTest::newRow("a changed volume") << QStringList() << QList<QByteArray>{a, b} << 2;
        QTest::newRow("back to the first") << QStringList() << QList<QByteArray>{a, b, b, a, a} << 3;
        // As the soak run counts them.
        QTest::newRow("every push asked for") << QStringList{u"--every-push"_s} << QList<QByteArray>{a, a, a} << 3;
    }
    void companionPrintsChanges() {
        QFETCH(QStringList, options);
        QFETCH(QList<QByteArray>, pushes);
        QFETCH(int, printed);
        QProcess companion;
        companion.start(QStringLiteral(DADID_EXE), options + QStringList{u"--listen"_s, u"127.0.0.1:0"_s});
        QVERIFY(companion.waitForStarted());
        QByteArray errors;
        QRegularExpressionMatch listening;
        QTRY_VERIFY((errors += companion.readAllStandardError(),
                     listening = QRegularExpression(u"listening on 127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromUtf8(errors)))
                        .hasMatch());
        const auto port = quint16(listening.captured(1).toUInt());
        for (const QByteArray& body : pushes) {
            QVERIFY(push(port, body).startsWith("HTTP/1.1 200"));
        }
        // A last push unlike any other marks the end of what was printed.
        QVERIFY(push(port, pushBody("stopped", 0)).startsWith("HTTP/1.1 200"));
        QByteArray out;
        QTRY_VERIFY((out += companion.readAllStandardOutput()).contains("player_state = stopped"));
        QCOMPARE(int(out.count("DADID: POST /?TEXT HTTP/1.1\n")), printed + 1);
        QCOMPARE(int(out.count("  volume = ")), printed + 1);
        companion.kill();
        companion.waitForFinished();
    }

    // The demo's window is tall enough for the number pad that the README
    // points to for picking a player.
    void demoWindowShowsTheNumberPad() {
        QFile script(QStringLiteral(RUN_DEMO));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(script.readAll());
        const QRegularExpressionMatch settings =
            QRegularExpression(u"cat >\"\\$demo/qarn.ini\" <<INI\\n(.*?)\\nINI\\n"_s,
                               QRegularExpression::DotMatchesEverythingOption)
                .match(text);
        QVERIFY2(settings.hasMatch(), "run-demo writes qarn.ini from a here-document");
        QString ini = settings.captured(1);
        ini.replace(u"$dune"_s, u"Dune HD Pro 4K II [127.0.0.1:9]"_s)
            .replace(u"$zidoo"_s, u"Zidoo Z9X [127.0.0.1:9529]"_s)
            .replace(u"$zappiti"_s, u"Zappiti [127.0.0.1:8080]"_s);
        QVERIFY2(!ini.contains(u'$'), qPrintable(ini));

        fixture::TempHome home;
        const QString iniPath = fixture::placeProgram(home, u"someone"_s);
        fixture::writeFile(iniPath, ini.toUtf8());
        std::unique_ptr<TF_Main_Control> window = fixture::startWindow(iniPath);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* numberPad = fixture::child<QWidget>(window.get(), u"scGP_Key_Number"_s);
        QTRY_VERIFY2(numberPad->isVisible(), qPrintable(u"window height "_s + QString::number(window->height())));
        fixture::closeWindow(window);
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
