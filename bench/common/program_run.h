#pragma once

// The built programs as their own processes: the player emulator, and a copy
// of qarn in a throw-away folder with its own settings file. Needs QARN_EXE
// and EMULATOR_EXE.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

// Starts an emulated Dune HD player on a free port of 127.0.0.1 with `extra`
// arguments; its "127.0.0.1:port", or empty when it did not start.
inline QString startEmulatorProcess(QProcess& emulator, const QStringList& extra) {
    using namespace Qt::StringLiterals;
    emulator.start(QStringLiteral(EMULATOR_EXE),
                   QStringList{u"--family"_s, u"dune"_s, u"--listen"_s, u"127.0.0.1:0"_s} + extra);
    QString address;
    QByteArray errors;
    QElapsedTimer waiting;
    waiting.start();
    while (address.isEmpty() && waiting.elapsed() < 10000 && emulator.state() != QProcess::NotRunning) {
        emulator.waitForReadyRead(100);
        errors += emulator.readAllStandardError();
        const QRegularExpressionMatch match =
            QRegularExpression(u"listening on (127\\.0\\.0\\.1:\\d+)"_s).match(QString::fromUtf8(errors));
        address = match.captured(1);
    }
    if (address.isEmpty()) {
        std::fprintf(stderr, "the emulator did not start: %s\n", errors.constData());
    }
    return address;
}

// Starts a copy of qarn in `dir`, offscreen (or on the display of $DISPLAY
// when `offscreen` is false), with a settings file beside it that lists
// `entry` as the one and active player; `program` is another build to run.
inline bool startProgramCopy(QProcess& qarn, const QTemporaryDir& dir, const QString& entry, bool offscreen = true,
                             const QString& program = QStringLiteral(QARN_EXE)) {
    using namespace Qt::StringLiterals;
    const QString exe = dir.filePath(u"qarn"_s);
    QFile::copy(program, exe);
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    QFile ini(dir.filePath(u"qarn.ini"_s));
    if (!ini.open(QIODevice::WriteOnly)) {
        return false;
    }
    ini.write((u"[Players]\nPlayers="_s + entry + u"|\nActive_Player="_s + entry + u'\n').toUtf8());
    ini.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, offscreen ? u"offscreen"_s : u"xcb"_s);
    environment.insert(u"QARN_TEST_LOCAL_IP"_s, u"127.0.0.1"_s);
    // A single-instance lock of its own: another run's qarn does not stop it.
    environment.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
    qarn.setProcessEnvironment(environment);
    qarn.setProcessChannelMode(QProcess::ForwardedChannels);
    qarn.start(exe, {});
    if (!qarn.waitForStarted()) {
        std::fprintf(stderr, "qarn did not start\n");
        return false;
    }
    return true;
}

// CPU time that the threads of process `pid` have used, in seconds, to the
// nanosecond (the scheduler's own count; /proc/PID/stat counts in ticks).
inline double preciseCpuSecondsOf(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    qint64 ns = 0;
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        QFile stat(tasks + u'/' + id + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) {
            ns += stat.readAll().split(' ').value(0).toLongLong();
        }
    }
    return double(ns) / 1e9;
}

// CPU time (user + system) that process `pid` has used, in seconds.
inline double cpuSecondsOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Fields after the command name, which is in parentheses.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}
