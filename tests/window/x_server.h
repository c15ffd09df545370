#pragma once

// An X server (Xvfb) and a window manager (openbox) for tests that need a
// real display: the frame, the minimised state, the focus and the keyboard
// are the window manager's and the server's there, which the offscreen
// platform cannot show.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QWidget>

// Starts Xvfb from `xvfb` in `server` on a free display: the display's
// name (":N"), or empty when the server did not start.
inline QString startXvfb(QProcess& server, const QString& xvfb) {
    using namespace Qt::StringLiterals;
    // The server picks a free display and writes its number to stdout.
    server.start(xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
    server.waitForStarted(10000);
    QDeadlineTimer deadline(60000);  // for a readable failure only
    while (!server.canReadLine() && server.state() == QProcess::Running && !deadline.hasExpired()) {
        server.waitForReadyRead(100);
    }
    const QByteArray number = server.readLine().trimmed();
    return number.isEmpty() ? QString() : u':' + QString::fromLatin1(number);
}

// An X server and a window manager of our own for the life of the object.
// The test's main() starts it before the application object exists and
// chooses the xcb platform when it runs, else the offscreen one, so that the
// test cases can skip with the reason.
class XSession {
public:
    // `tools`: the X clients the test runs besides the server and the
    // window manager (xprop, xdotool).
    explicit XSession(QStringList tools) : m_tools(std::move(tools)) {}

    bool start() {
        using namespace Qt::StringLiterals;
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        const QString wm = QStandardPaths::findExecutable(u"openbox"_s);
        bool toolsThere = true;
        for (const QString& tool : m_tools) {
            toolsThere = toolsThere && !QStandardPaths::findExecutable(tool).isEmpty();
        }
        if (xvfb.isEmpty() || wm.isEmpty() || !toolsThere) {
            m_missing = u"Xvfb, openbox or one of "_s + m_tools.join(u", "_s) + u" is not installed"_s;
            return false;
        }
        m_display = startXvfb(m_server, xvfb);
        if (m_display.isEmpty()) {
            m_failure = u"Xvfb did not start: "_s + QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        QDeadlineTimer deadline(60000);  // for a readable failure only
        m_wm.setProcessEnvironment(environment());
        m_wm.setStandardErrorFile(QProcess::nullDevice());
        // The window manager names itself on the root window long before it
        // takes windows in: a window mapped in between may wait unmanaged.
        // Its start-up command runs once it manages windows; that command
        // says so on the window manager's own output, which we read.
        const QByteArray ready = "qarn-window-manager-ready";
        m_wm.start(wm, {u"--startup"_s, u"echo "_s + QString::fromLatin1(ready)});
        bool wmReady = false;
        while (!wmReady && m_wm.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_wm.waitForReadyRead(100);
            while (m_wm.canReadLine()) {
                wmReady = wmReady || m_wm.readLine().trimmed() == ready;
            }
        }
        if (!wmReady) {
            m_failure = u"openbox did not start"_s;
            return false;
        }
        qputenv("DISPLAY", m_display.toLocal8Bit());
        return true;
    }
    ~XSession() {
        for (QProcess* process : {&m_wm, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    QString missing() const { return m_missing; }
    QString failure() const { return m_failure; }

    // Runs an X client on this display; its standard output.
    QByteArray run(const QString& program, const QStringList& arguments) const {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(program, arguments);
        client.waitForFinished(10000);
        return client.readAllStandardOutput();
    }
    QByteArray property(const QStringList& where, const char* name) const {
        using namespace Qt::StringLiterals;
        return run(u"xprop"_s, where + QStringList{QString::fromLatin1(name)});
    }
    // "Iconic" or "Normal": the window manager's word on the window.
    QByteArray wmState(const QWidget& widget) const {
        using namespace Qt::StringLiterals;
        const QByteArray text = property({u"-id"_s, QString::number(widget.winId())}, "WM_STATE");
        return text.contains("Iconic") ? "Iconic" : text.contains("Normal") ? "Normal" : "";
    }

private:
    QProcessEnvironment environment() const {
        using namespace Qt::StringLiterals;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        return env;
    }

    QStringList m_tools;
    QProcess m_server;
    QProcess m_wm;
    QString m_display;
    QString m_missing;
    QString m_failure;
};
