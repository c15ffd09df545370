// Discovery scan figures. The benchmark starts itself again inside a network
// namespace of its own (unshare -n) with a veth pair kept wholly inside it,
// one end 10.77.0.1/24, and a firewall rule there that drops whatever is sent
// to 127.64.0.0/10 on loopback, so that those addresses stay silent (no
// answer, no refusal) as switched-off hosts do. It refuses to scan anywhere
// else:
//   1. a silent /24 (10.77.0.0/24: nothing answers, nothing refuses)
//   2. a refusing /24 (127.0.0.0/24: nothing listens)
//   3. a silent /20 as the settings range (127.77.0.0 ... 127.77.15.255)
//   4. the settings range 127.64.0.0 ... 127.127.255.255: memory over time
//      and how fast closing ends it
// For each: wall time, the main thread's longest stall, peak probes in
// flight and peak open descriptors; 1 to 3 also by a plain C connect scanner
// (c_scanner.c) on the same targets with the same bound and time-out, and
// the ratio of the two. Needs nft (Debian's nftables) for the rule.

#include "c_scanner.h"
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

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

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

// A connection to `address` port 80 neither opens nor is refused within 200 ms.
bool silent(const char* address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    inet_pton(AF_INET, address, &to.sin_addr);
    bool quiet = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        quiet = ::poll(&waiting, 1, 200) == 0;
    }
    close(fd);
    return quiet;
}

quint32 ipv4(const char* address) {
    in_addr parsed{};
    inet_pton(AF_INET, address, &parsed);
    return ntohl(parsed.s_addr);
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
    if (!silent("127.77.0.1")) {
        why = u"127.77.0.1 is not silent: the firewall rule is missing"_s;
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
// and the peak of open descriptors. Listing thousands of descriptors is
// costly itself, so a thread of its own does it, every 50 ms, and the main
// thread's figure is the scan's alone.
class Watch {
public:
    Watch() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this]() {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestGapNs = std::max(m_longestGapNs, now - m_last);
            m_last = now;
        });
    }
    ~Watch() { stop(); }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longestGapNs = 0;
        m_peakFiles = openDescriptors();
        m_sampling = true;
        m_sampler = std::thread([this]() {
            while (m_sampling) {
                m_peakFiles = std::max(m_peakFiles.load(), openDescriptors());
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        m_tick.start();
    }
    void stop() {
        m_tick.stop();
        m_sampling = false;
        if (m_sampler.joinable()) {
            m_sampler.join();
        }
    }
    double longestStallMs() const { return m_longestGapNs / 1e6; }
    int peakFiles() const { return m_peakFiles; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGapNs = 0;
    std::atomic<int> m_peakFiles{0};
    std::atomic<bool> m_sampling{false};
    std::thread m_sampler;
};

qint64 peakResidentKiB() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// One whole run of the "+" button: the local /24 of `local` (none when
// empty) and the settings range `begin` ... `end` (none when empty); then the
// C scanner over the same addresses (`first` to `last`) with the same bound.
bool scan(const char* title, const QString& local, const QString& begin, const QString& end, const char* first,
          const char* last, double goalS) {
    platform::setNetworkHost(std::make_unique<FixedHost>(local));
    Settings.s_IP_scan_begin = begin;
    Settings.s_IP_scan_end = end;
    YesView view;
    TPlayerDiscovery discovery(view);
    Watch watch;
    watch.start();
    const qint64 rssBefore = residentKiB();
    QElapsedTimer clock;
    clock.start();
    discovery.scGPB_Available_PlayersClick();
    waitFor([&]() { return !discovery.isScanning(); }, 60000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    watch.stop();
    const bool met = seconds <= goalS && watch.longestStallMs() <= 20.0;
    std::printf(
        "%-36s qarn %7.3f s (goal <= %.1f s)  probes %llu  peak in flight %d (bound %d)  peak open fds %d  "
        "longest main-thread stall %.1f ms (goal <= 20)  RSS %lld KiB before, peak %lld KiB  %s\n",
        title, seconds, goalS, static_cast<unsigned long long>(discovery.scan().probesStarted()),
        discovery.scan().peakInFlight(), discovery.scan().maxInFlight(), watch.peakFiles(), watch.longestStallMs(),
        static_cast<long long>(rssBefore), static_cast<long long>(peakResidentKiB()), met ? "OK" : "MISSED");
    c_scan_result peer{};
    if (c_scan(ipv4(first), ipv4(last), discovery.scan().maxInFlight(), requestLimits().probeTimeoutMs, &peer) != 0) {
        std::printf("%-36s C scanner could not run\n", "");
        return false;
    }
    std::printf(
        "%-36s C    %7.3f s               probes %lu  peak in flight %d  answered %lu  "
        "ratio qarn / C %.2f\n",
        "", peer.seconds, peer.probes, peer.peak_in_flight, peer.answered, seconds / peer.seconds);
    return met;
}

bool scanWideRange() {
    platform::setNetworkHost(std::make_unique<FixedHost>(QString()));
    Settings.s_IP_scan_begin = u"127.64.0.0"_s;
    Settings.s_IP_scan_end = u"127.127.255.255"_s;
    YesView view;
    TPlayerDiscovery discovery(view);
    Watch watch;
    discovery.scGPB_Available_PlayersClick();
    watch.start();
    // The first sample once the first probes' deadlines have passed, when
    // every structure of the scan has been at its full size.
    runFor(2000);
    const qint64 rssAt1 = residentKiB();
    const quint64 startedAt1 = discovery.scan().probesStarted();
    runFor(3000);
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
    const int filesAfter = openDescriptors();
    Settings.n_Main_Close = 0;
    const bool flat = rssAt5 - rssAt1 < 2048;
    std::printf(
        "%-34s RSS %lld KiB at 2 s, %lld KiB at 5 s (%+lld KiB)  probes started %llu (%.0f/s)  "
        "peak in flight %d  longest main-thread stall %.1f ms  closing took %.3f ms, %s, %d fds open 200 ms "
        "later  %s\n",
        "127.64.0.0 ... 127.127.255.255", static_cast<long long>(rssAt1), static_cast<long long>(rssAt5),
        static_cast<long long>(rssAt5 - rssAt1), static_cast<unsigned long long>(startedAt5),
        (startedAt5 - startedAt1) / 3.0, discovery.scan().peakInFlight(), watch.longestStallMs(), closeMs,
        stopped && quiet ? "nothing started after it" : "PROBES WENT ON", filesAfter,
        flat && stopped && quiet && watch.longestStallMs() <= 20.0 ? "OK" : "MISSED");
    return flat && stopped && quiet;
}

int inside(const QString& outerNamespace, int ceiling) {
    if (ceiling > 0) {
        TRequestLimits limits = requestLimits();
        limits.maxDiscoveryProbesInFlight = ceiling;
        setRequestLimits(limits);
    }
    QString why;
    if (!insideOwnNamespace(outerNamespace, why)) {
        std::fprintf(stderr, "bench_discovery: refusing to scan: %s\n", qPrintable(why));
        return 2;
    }
    platform::setNeighbourTable(std::make_unique<NoNeighbours>());
    std::printf("open-file limit %d, probe time-out %d ms\n", platform::raiseOpenFileLimit(0),
                requestLimits().probeTimeoutMs);
    bool met = scan("silent /24 (10.77.0.0/24)", u"10.77.0.1"_s, {}, {}, "10.77.0.0", "10.77.0.255", 1.7);
    met = scan("refusing /24 (127.0.0.0/24)", u"127.0.0.1"_s, {}, {}, "127.0.0.0", "127.0.0.255", 0.5) && met;
    met = scan("silent /20 (127.77.0.0 ... 127.77.15.255)", {}, u"127.77.0.0"_s, u"127.77.15.255"_s, "127.77.0.0",
               "127.77.15.255", 5.0) &&
          met;
    met = scanWideRange() && met;
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --ceiling N: another ceiling on probes in flight than the program's.
    if (argc >= 3 && qstrcmp(argv[1], "--inside") == 0) {
        QCoreApplication app(argc, argv);
        return inside(QString::fromLocal8Bit(argv[2]), argc >= 4 ? QByteArray(argv[3]).toInt() : 0);
    }
    const QByteArray ceiling = argc == 3 && qstrcmp(argv[1], "--ceiling") == 0 ? QByteArray(argv[2]) : "0";
    const QByteArray self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toLocal8Bit();
    const QByteArray outer = netNamespace().toLocal8Bit();
    if (outer.isEmpty()) {
        std::fprintf(stderr, "bench_discovery: cannot read this process's network namespace\n");
        return 2;
    }
    // Everything the scan can reach lives inside the new namespace.
    const QByteArray script = QByteArray("ip link set lo up && ip link add ") + kVethA + " type veth peer name " +
                              kVethB + " && ip addr add 10.77.0.1/24 dev " + kVethA + " && ip link set " + kVethA +
                              " up && ip link set " + kVethB +
                              " up && nft add table inet qarn_bench && nft add chain inet qarn_bench input "
                              "'{ type filter hook input priority 0; }' && nft add rule inet qarn_bench input "
                              "ip daddr 127.64.0.0/10 drop && exec \"$0\" --inside \"$1\" \"$2\"";
    std::fflush(stdout);
    execlp("unshare", "unshare", "-n", "sh", "-c", script.constData(), self.constData(), outer.constData(),
           ceiling.constData(), static_cast<char*>(nullptr));
    std::perror("bench_discovery: unshare");
    return 2;
}
