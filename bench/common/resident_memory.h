#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// This process's resident memory in kB (VmRSS), or -1 when it cannot be read.
inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.simplified().split(' ').value(1).toLong();
        }
    }
    return -1;
}
