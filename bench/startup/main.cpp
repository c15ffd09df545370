// Start-up time: from the exec of a program to the first paint of its main
// window on a real X display (Xvfb), for qarn and, by turns in the same run,
// for an empty Qt window of the same size; many runs, medians and their
// ratio. A paint is seen as the first DAMAGE report on the root window that
// falls inside the newly mapped top-level window.
//
// Run it without a window manager (no frames, no decorations to tell apart)
// and inside a network namespace of its own, where qarn's server and status
// push stay on loopback and meet nobody's:
//   unshare -n sh -c 'ip link set lo up && exec "$@"' sh xvfb-run -a
//       -s "-screen 0 1280x1024x24 -nolisten tcp" build-bench/bench/startup/bench_startup
// (one command line)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool onlyLoopback() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsLoopBack)) {
            return false;
        }
    }
    return true;
}

class Display {
public:
    bool open() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            std::fprintf(stderr, "bench_startup: no X display (set DISPLAY, e.g. with xvfb-run)\n");
            return false;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) {
            std::fprintf(stderr, "bench_startup: the display lacks the DAMAGE extension\n");
            return false;
        }
        m_damageEvent = damage->first_event;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(m_connection);
        return true;
    }
    ~Display() {
        if (m_connection != nullptr) {
            xcb_disconnect(m_connection);
        }
    }

    // Milliseconds from `startedMs` to the first paint inside the first
    // top-level window mapped from now on; negative on time-out.
    double waitForFirstPaint(double startedMs, double timeoutMs) {
        xcb_window_t mapped = XCB_NONE;
        int16_t x = 0;
        int16_t y = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        while (nowMs() - startedMs < timeoutMs) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(xcb_poll_for_event(m_connection), &free);
            if (!event) {
                if (xcb_connection_has_error(m_connection) != 0) {
                    return -1;
                }
                usleep(200);
                continue;
            }
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_MAP_NOTIFY && mapped == XCB_NONE) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (map->event != m_root || map->override_redirect != 0) {
                    continue;
                }
                std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
                    xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, map->window), nullptr), &free);
                if (!geometry) {
                    continue;
                }
                mapped = map->window;
                x = geometry->x;
                y = geometry->y;
                width = geometry->width;
                height = geometry->height;
            } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
                const double at = nowMs();
                xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
                xcb_flush(m_connection);
                if (mapped == XCB_NONE) {
                    continue;
                }
                const xcb_rectangle_t& area = damage->area;
                const bool inside = area.x < x + width && area.x + area.width > x && area.y < y + height &&
                                    area.y + area.height > y;
                if (inside) {
                    return at - startedMs;
                }
            }
        }
        return -1;
    }

    // Drops what is queued (the last run's unmap and damage).
    void drain() {
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            free(event);
        }
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_damage_damage_t m_damage = XCB_NONE;
    uint8_t m_damageEvent = 0;
};

struct Program {
    const char* title;
    std::string path;
    std::vector<double> times;
    std::vector<double> cpu;  // the process's own CPU time until its first paint
};

// CPU time (user + system) that process `pid` has used so far, in ms; the
// figure that a busy machine disturbs least.
double cpuMsOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

pid_t spawn(const std::string& path) {
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    return pid;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 500; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 21;
    QString qarn = QStringLiteral(QARN_EXE);
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--runs"_s) {
            runs = std::max(1, arguments[i + 1].toInt());
        } else if (arguments[i] == u"--qarn"_s) {
            qarn = arguments[i + 1];  // another build of the program, for a before-and-after
        }
    }
    if (!onlyLoopback()) {
        std::fprintf(stderr, "bench_startup: refusing to run outside a network namespace of its own "
                             "(unshare -n, see the comment at the top)\n");
        return 2;
    }
    Display display;
    if (!display.open()) {
        return 2;
    }
    // qarn in a throw-away folder with its own settings file: one emulated
    // player's entry that nothing answers (the start does not wait for it).
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"qarn"_s);
    if (!QFile::copy(qarn, copy)) {
        std::fprintf(stderr, "bench_startup: cannot copy %s\n", qPrintable(qarn));
        return 2;
    }
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
    QFile ini(dir.filePath(u"qarn.ini"_s));
    if (!ini.open(QIODevice::WriteOnly)) {
        return 2;
    }
    ini.write("[Players]\nPlayers=Dune Bench [127.0.0.1:9]|\nActive_Player=Dune Bench [127.0.0.1:9]\n");
    ini.close();
    // Both programs alike: a runtime folder of their own, and a session bus
    // that is not there (answered at once, as a desktop's bus answers,
    // instead of a launch of one being tried).
    QDir(dir.path()).mkdir(u"run"_s);
    QFile::setPermissions(dir.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", dir.filePath(u"run"_s).toLocal8Bit().constData(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=" + dir.filePath(u"no-bus"_s).toLocal8Bit()).constData(), 1);
    setenv("QARN_TEST_LOCAL_IP", "127.0.0.1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    std::vector<Program> programs{{"empty Qt window", EMPTY_WINDOW_EXE, {}, {}}, {"qarn", copy.toStdString(), {}, {}}};
    // One unmeasured start of each fills the file cache.
    for (int round = -1; round < runs; ++round) {
        for (Program& program : programs) {
            display.drain();
            const double started = nowMs();
            const pid_t pid = spawn(program.path);
            if (pid < 0) {
                std::fprintf(stderr, "bench_startup: cannot start %s\n", program.path.c_str());
                return 2;
            }
            const double ms = display.waitForFirstPaint(started, 10000);
            const double cpuMs = cpuMsOf(pid);
            end(pid);
            if (ms < 0) {
                std::fprintf(stderr, "bench_startup: %s painted no window within 10 s\n", program.title);
                return 1;
            }
            if (round >= 0) {
                program.times.push_back(ms);
                program.cpu.push_back(cpuMs);
            }
            usleep(100000);
        }
    }
    std::printf("exec to the first paint of the main window, X display %s, %d runs each by turns:\n",
                std::getenv("DISPLAY"), runs);
    for (const Program& program : programs) {
        std::printf("  %-16s median %7.1f ms  (min %7.1f, max %7.1f)   its CPU time until then: median %6.1f ms\n",
                    program.title, median(program.times),
                    *std::min_element(program.times.begin(), program.times.end()),
                    *std::max_element(program.times.begin(), program.times.end()), median(program.cpu));
    }
    const double ratio = median(programs[1].times) / median(programs[0].times);
    std::printf("  ratio qarn / empty window: %.2f wall (goal: at most 1.6)  %s;  %.2f CPU\n", ratio,
                ratio <= 1.6 ? "OK" : "MISSED", median(programs[1].cpu) / median(programs[0].cpu));
    return ratio <= 1.6 ? 0 : 1;
}
