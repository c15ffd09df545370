#pragma once

// Shared pieces of the window tests: a private home folder, a program whose
// user name and executable the test chooses, and a start of the main window
// the way the program starts it.

#include "log_router.h"
#include "main_control.h"
#include "main_settings.h"
#include "settings.h"
#include "startup.h"
#include "system_info.h"
#include "theme.h"
#include "win_restorer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace fixture {

// Points HOME and the XDG folders into a temporary folder, so that nothing
// the tests do reaches the real user's files.
class TempHome {
public:
    TempHome() {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

class FakeSystemInfo final : public platform::SystemInfo {
public:
    FakeSystemInfo(QString user, QString exe) : m_user(std::move(user)), m_exe(std::move(exe)) {}
    QString userName() const override { return m_user; }
    QString fileVersion() const override { return QStringLiteral("1.2.3.4"); }
    QString executablePath() const override { return m_exe; }

private:
    QString m_user;
    QString m_exe;
};

inline void useSystem(const QString& user, const QString& exe) {
    platform::setSystemInfo(std::make_unique<FakeSystemInfo>(user, exe));
}

inline void writeFile(const QString& path, const QByteArray& bytes);

// Places the program in `home` for a user of that name; returns the path of
// its settings file there.
inline QString placeProgram(const TempHome& home, const QString& user) {
    const QString exe = home.path(QStringLiteral("qarn"));
    writeFile(exe, "#!/bin/sh\n");
    useSystem(user, exe);
    return home.path(QStringLiteral("qarn.ini"));
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Starts the main window as the program does: the settings read once from
// `ini`, the saved style applied, the window created and shown.
inline std::unique_ptr<TF_Main_Control> startWindow(const QString& ini) {
    Load_Settings(std::make_unique<TWinRestorer>(ini, kWhatSave));
    return Open_Main_Window();
}

// Closes the window the way the user does and lets it go.
inline void closeWindow(std::unique_ptr<TF_Main_Control>& window) {
    window->close();
    window.reset();
}

template <typename T = QWidget>
T* child(QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (found == nullptr) {
        qWarning("no child named %s", qPrintable(name));
    }
    return found;
}

}  // namespace fixture
