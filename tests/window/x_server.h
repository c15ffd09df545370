#pragma once

// An X server (Xvfb) for tests that need a real display.

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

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
