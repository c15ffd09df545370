// Discovery scan figures. The benchmark starts itself again inside a network
// namespace of its own (unshare -n) with a veth pair kept wholly inside it,
// one end 10.77.0.1/24, and refuses to scan anywhere else:
//   1. a silent /24 (10.77.0.0/24: nothing answers, nothing refuses)
//   2. a refusing /24 (127.0.0.0/24: nothing listens)
//   3. the settings range 10.0.0.0 ... 10.255.255.255: memory over time and
//      how fast closing ends it (no route leaves the namespace)
// For each: wall time, the main thread's longest stall, peak probes in
// flight and peak open descriptors.

#include "event_loop.h"
#include "file_limit.h"
#include "main_settings.h"
#include "neighbour_table.h"
#include "network_host.h"
#include "player_discovery.h"
#include "request_limits.h"
#include "settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const char* const kVethA = "qd0";
const char* const kVethB = "qd1";

// "net:[inode]" of this process's network namespace.
QString netNamespace() {
    char target[128] = {};
    const ssize_t length = readlink("/proc/self/ns/net", target, sizeof target - 1);
    return length > 0 ? QString::fromLatin1(target, length) : QString();
}

// Inside a namespace other than the one we were started in, holding only
// lo and our veth pair, with 10.77.0.1/24 on its first end.
bool insideOwnNamespace(const QString& outerNamespace, QString& why) {
    if (outerNamespace.isEmpty() || netNamespace() == outerNamespace) {
        why = u"not in a network namespace of its own"_s;
        return false;
    }
    QStringList names;
    bool addressFound = false;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        names << interface.name();
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (interface.name() == QLatin1String(kVethA) && entry.ip() == QHostAddress(u"10.77.0.1"_s) &&
                entry.prefixLength() == 24) {
                addressFound = true;
            }
        }
    }
    names.sort();
    if (names != QStringList{u"lo"_s, QLatin1String(kVethA), QLatin1String(kVethB)}) {
        why = u"unexpected interfaces: "_s + names.join(u' ');
        return false;
    }
    if (!addressFound) {
        why = u"10.77.0.1/24 not on "_s + QLatin1String(kVethA);
        return false;
    }
    return true;
}

class FixedHost final : public platform::NetworkHost {
public:
    explicit FixedHost(QString address) : m_address(std::move(address)) {}
    QString localIPv4() const override { return m_address; }
    QString lookupIPv4(const QString&) const override { return {}; }

private:
    QString m_address;
};

class NoNeighbours final : public platform::NeighbourTable {
public:
    QStringList arpLines() const override { return {}; }
};

class YesView final : public IDiscoveryView {
public:
    bool confirmScan(const QString&) override { return true; }
    void clearPlayers() override {}
    void Add_Player() override {}
    void Change_Players(int) override {}
    int padSwitchTag() const override { return 0; }
    void setPadSwitchTag(int) override {}
    void Refresh_Swith() override {}
};

// Entries of /proc/self/fd, read without sorting or stat calls, less the
// descriptor of the listing itself.
int openDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
    return count - 1;
}

qint64 residentKiB() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// Watches the event loop: the longest gap between turns of a 1 ms timer,
// and the peak of open descriptors.
class Watch {
public:
    Watch() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this]() {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestGapNs = std::max(m_longestGapNs, now - m_last);
            m_last = now;
            if (++m_ticks % 10 == 0) {
                m_peakFiles = std::max(m_peakFiles, openDescriptors());
            }
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longestGapNs = 0;
        m_peakFiles = openDescriptors();
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    double longestStallMs() const { return m_longestGapNs / 1e6; }
    int peakFiles() const { return m_peakFiles; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGapNs = 0;
    qint64 m_ticks = 0;
    int m_peakFiles = 0;
};

// One whole run of the "+" button over the local /24 of `local`.
bool scanLocal(const char* title, const QString& local, double goalS) {
    platform::setNetworkHost(std::make_unique<FixedHost>(local));
    Settings.s_IP_scan_begin.clear();
    Settings.s_IP_scan_end.clear();
    YesView view;
    TPlayerDiscovery discovery(view);
    Watch watch;
    watch.start();
    QElapsedTimer clock;
    clock.start();
    discovery.scGPB_Available_PlayersClick();
    waitFor([&]() { return !discovery.isScanning(); }, 30000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    watch.stop();
    const bool met = seconds <= goalS && watch.longestStallMs() <= 20.0;
    std::printf(
        "%-34s %7.3f s (goal <= %.1f s)  probes %llu  peak in flight %d (bound %d)  peak open fds %d  "
        "longest main-thread stall %.1f ms (goal <= 20)  %s\n",
        title, seconds, goalS, static_cast<unsigned long long>(discovery.scan().probesStarted()),
        discovery.scan().peakInFlight(), discovery.scan().maxInFlight(), watch.peakFiles(), watch.longestStallMs(),
        met ? "OK" : "MISSED");
    return met;
}

bool scanWideRange() {
    platform::setNetworkHost(std::make_unique<FixedHost>(QString()));
    Settings.s_IP_scan_begin = u"10.0.0.0"_s;
    Settings.s_IP_scan_end = u"10.255.255.255"_s;
    YesView view;
    TPlayerDiscovery discovery(view);
    Watch watch;
    discovery.scGPB_Available_PlayersClick();
    watch.start();
    runFor(1000);
    const qint64 rssAt1 = residentKiB();
    const quint64 startedAt1 = discovery.scan().probesStarted();
    runFor(4000);
    const qint64 rssAt5 = residentKiB();
    const quint64 startedAt5 = discovery.scan().probesStarted();
    // The window closes: the closing flag, then the scan's stop, as the window does.
    QElapsedTimer closing;
    closing.start();
    Settings.n_Main_Close = 1;
    discovery.stop();
    const double closeMs = closing.nsecsElapsed() / 1e6;
    const bool stopped = !discovery.isScanning() && discovery.scan().probesInFlight() == 0;
    runFor(200);
    const bool quiet = discovery.scan().probesStarted() == startedAt5;
    watch.stop();
    Settings.n_Main_Close = 0;
    const bool flat = rssAt5 - rssAt1 < 2048;
    std::printf(
        "%-34s RSS %lld KiB at 1 s, %lld KiB at 5 s (%+lld KiB)  probes started %llu (%.0f/s)  "
        "peak in flight %d  longest main-thread stall %.1f ms  closing took %.3f ms, %s  %s\n",
        "10.0.0.0 ... 10.255.255.255", static_cast<long long>(rssAt1), static_cast<long long>(rssAt5),
        static_cast<long long>(rssAt5 - rssAt1), static_cast<unsigned long long>(startedAt5),
        (startedAt5 - startedAt1) / 4.0, discovery.scan().peakInFlight(), watch.longestStallMs(), closeMs,
        stopped && quiet ? "nothing started after it" : "PROBES WENT ON",
        flat && stopped && quiet && watch.longestStallMs() <= 20.0 ? "OK" : "MISSED");
    return flat && stopped && quiet;
}

int inside(const QString& outerNamespace) {
    QString why;
    if (!insideOwnNamespace(outerNamespace, why)) {
        std::fprintf(stderr, "bench_discovery: refusing to scan: %s\n", qPrintable(why));
        return 2;
    }
    platform::setNeighbourTable(std::make_unique<NoNeighbours>());
    std::printf("open-file limit %d, probe time-out %d ms\n", platform::raiseOpenFileLimit(0),
                requestLimits().probeTimeoutMs);
    bool met = scanLocal("silent /24 (10.77.0.0/24)", u"10.77.0.1"_s, 2.0);
    met = scanLocal("refusing /24 (127.0.0.0/24)", u"127.0.0.1"_s, 0.5) && met;
    met = scanWideRange() && met;
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--inside") == 0) {
        QCoreApplication app(argc, argv);
        return inside(QString::fromLocal8Bit(argv[2]));
    }
    const QByteArray self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toLocal8Bit();
    const QByteArray outer = netNamespace().toLocal8Bit();
    if (outer.isEmpty()) {
        std::fprintf(stderr, "bench_discovery: cannot read this process's network namespace\n");
        return 2;
    }
    // Everything the scan can reach lives inside the new namespace.
    const QByteArray script = QByteArray("ip link set lo up && ip link add ") + kVethA + " type veth peer name " +
                              kVethB + " && ip addr add 10.77.0.1/24 dev " + kVethA + " && ip link set " + kVethA +
                              " up && ip link set " + kVethB + " up && exec \"$0\" --inside \"$1\"";
    std::fflush(stdout);
    execlp("unshare", "unshare", "-n", "sh", "-c", script.constData(), self.constData(), outer.constData(),
           static_cast<char*>(nullptr));
    std::perror("bench_discovery: unshare");
    return 2;
}
