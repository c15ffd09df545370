#pragma once

// Shared pieces of the window tests: a private home folder, a program whose
// user name and executable the test chooses, and a start of the main window
// the way the program starts it.

#include "joystick.h"
#include "log_router.h"
#include "main_control.h"
#include "main_settings.h"
#include "pad_button.h"
#include "settings.h"
#include "startup.h"
#include "system_info.h"
#include "theme.h"
#include "win_restorer.h"
#include "window_timings.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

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

// A joystick that is always plugged in and never reports anything.
class PluggedJoystick final : public platform::Joystick {
public:
    void setAdvanced(bool on) override { m_advanced = on; }
    bool advanced() const override { return m_advanced; }
    void setPollingInterval(int ms) override { m_interval = ms; }
    int pollingInterval() const override { return m_interval; }
    void setActive(bool on) override { m_active = on; }
    bool active() const override { return m_active; }
    int id() const override { return 0; }

private:
    bool m_advanced = false;
    bool m_active = false;
    int m_interval = 0;
};

inline void usePluggedJoystick() {
    platform::setJoystickFactory([]() { return std::make_unique<PluggedJoystick>(); });
}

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

// The window's timers run with these intervals while the object lives; the
// ones in force before come back after it.
class ScopedWindowTimings {
public:
    explicit ScopedWindowTimings(const TWindowTimings& timings) : m_saved(windowTimings()) {
        setWindowTimings(timings);
    }
    ~ScopedWindowTimings() { setWindowTimings(m_saved); }
    ScopedWindowTimings(const ScopedWindowTimings&) = delete;
    ScopedWindowTimings& operator=(const ScopedWindowTimings&) = delete;

private:
    TWindowTimings m_saved;
};

// Short intervals for the timers whose turn the tests wait for: the poll's
// second, the layout after a move, the server start and a switch's revert.
// The press burst and the volume slider keep theirs, which tell a burst from
// separate presses.
inline TWindowTimings shortWindowTimings() {
    TWindowTimings timings;
    timings.pollSecondMs = 200;
    timings.moveMs = 20;
    timings.serverMs = 50;
    timings.checkBoxMs = 20;
    return timings;
}

// Counts the turns of a window timer from now on, so that a test can wait for
// the turn that its last action started instead of a fixed time.
class TimerTurns {
public:
    TimerTurns(QObject* window, const QString& name)
        : m_timer(window->findChild<QTimer*>(name)), m_fired(m_timer, &QTimer::timeout) {}
    // The timer has fired since this object was made and is not running again.
    bool hadTurn() const { return m_fired.count() > 0 && !m_timer->isActive(); }

private:
    QTimer* m_timer;
    QSignalSpy m_fired;
};

template <typename T = QWidget>
T* child(QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (found == nullptr) {
        qWarning("no child named %s", qPrintable(name));
    }
    return found;
}

// Calls `seen` at each paint of `button` while it is held down.
class HeldPaints final : public QObject {
public:
    HeldPaints(PadButton* button, std::function<void()> seen) : m_button(button), m_seen(std::move(seen)) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_button && event->type() == QEvent::Paint && m_button->isHeldDown()) {
            m_seen();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PadButton* m_button;
    std::function<void()> m_seen;
};

}  // namespace fixture
