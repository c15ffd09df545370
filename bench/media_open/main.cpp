// Media open benchmark. Prints:
//  - the threaded open of a generated tree (20,000 media files in 400
//    folders, plus other files) from Media_Play to the request line at the
//    emulator, against `find DIR -type f` over the same tree (warm cache);
//  - the longest gap of a 5 ms timer on the main thread while a scan runs;
//  - the entries taken from a folder of 1500 matching files;
//  - 500 PLAYs, one after the other as the built-in server hands them on, to
//    a share that stopped answering (every path lookup on it never returns):
//    the threads left, how each open ended and how long it took to say so.
// `--dead-share` runs only the last. Talks to an emulator on 127.0.0.1 only.
#include "bench_clock.h"
#include "log_router.h"
#include "media_limits.h"
#include "event_loop.h"
#include "media_open.h"
#include "media_scan.h"
#include "playlist_writer.h"
#include "settings.h"
#include "share_path.h"
#include "threaded_emulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class MountedShare final : public platform::SharePaths {
public:
    explicit MountedShare(const QString& root)
        : m_table("//127.0.0.1/media " + QFile::encodeName(root) + " cifs rw 0 0\n") {}
    QString networkPath(const QString& path) const override { return platform::mapToNetworkPath(path, m_table); }

private:
    QByteArray m_table;
};

// A mounted share that stopped answering: every path lookup hangs (until
// the benchmark lets them go at its end, so that the process ends cleanly).
class DeadShare final : public platform::SharePaths {
public:
    explicit DeadShare(const QString& root)
        : m_table("//127.0.0.1/media " + QFile::encodeName(root) + " cifs rw 0 0\n") {}
    QString networkPath(const QString& path) const override { return platform::mapToNetworkPath(path, m_table); }
    QString localPath(const QString& networkPath) const override {
        return platform::mapToLocalPath(networkPath, m_table, {}, {});
    }
    // Each lookup counts itself as hanging and blocks on the semaphore, which starts with no
    // permits, so it returns only after letGo(); then it falls back to the base lookup.
    QByteArray resolvedPath(const QByteArray& path) const override {
        ++m_state->hanging;
        m_state->letGo.acquire();
        --m_state->hanging;
        return SharePaths::resolvedPath(path);
    }
    // A million permits release every lookup blocked now and any that come later, so the scan
    // threads can finish and the process can end.
    void letGo() const { m_state->letGo.release(1000000); }
    int hanging() const { return m_state->hanging; }

private:
    // Kept behind a shared_ptr so that the const overrides can still block and count through the
    // pointer.
    struct State {
        QSemaphore letGo;
        std::atomic<int> hanging{0};
    };
    QByteArray m_table;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Counts the process's threads from the "Threads:" line of /proc/self/status; mid(8) skips that
// 8-character label. Returns -1 when the file cannot be read or has no such line.
int processThreads() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

// Creates an empty file, or ends the whole benchmark with exit code 1 if it cannot.
void makeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Every 20 albums share an artist folder, e.g. f = 45 gives "Artist 2/Album 45". The track
// extensions cycle through the five kinds by i % 5. Each album also gets cover.jpg and info.nfo,
// which are the non-media files of the tree.
void makeTree(const QString& root, int folders, int mediaPerFolder) {
    const char* kinds[] = {".mp3", ".flac", ".mkv", ".avi", ".m4a"};
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + u"/Artist "_s + QString::number(f / 20) + u"/Album "_s + QString::number(f);
        QDir().mkpath(folder);
        for (int i = 0; i < mediaPerFolder; ++i) {
            makeFile(folder + u"/Track "_s + QString::number(i) + QLatin1StringView(kinds[i % 5]));
        }
        makeFile(folder + u"/cover.jpg"_s);
        makeFile(folder + u"/info.nfo"_s);
    }
}

// The number of timed runs of each kind; their medians are printed.
constexpr int kRuns = 9;

// The machine's load while the benchmark runs: timings of a busy machine
// scatter.
QString loadAverage() {
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()) : u"(unknown)\n"_s;
}

// Takes its own copy to sort; with kRuns = 9 it returns element 4, the fifth smallest. An even
// count gives the upper middle value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The time includes starting the process; the output goes to the null device, and the wait has no
// limit.
double findMs(const QString& root) {
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(u"find"_s, {root, u"-type"_s, u"f"_s});
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Media_Play on a worker until the emulator has the open request (by its
// arrival stamp); meanwhile a 5 ms timer on the main thread records its
// longest gap.
double threadedOpenMs(const QString& folder, emulator::PlayerEmulator& player, double* longestGapMs) {
    const int before = player.requestCount();
    TMediaOpen open;
    Settings.s_Param1 = folder;
    Settings.s_Param2 = u"PLAY"_s;
    Settings.n_Thread = 1;
    QElapsedTimer gap;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    // Each tick stores the time since the previous tick, so `longest` is the worst stall of the
    // main thread's event loop while the open runs.
    QObject::connect(&tick, &QTimer::timeout, &tick, [&]() {
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    const qint64 t0 = steadyNs();
    gap.start();
    tick.start();
    open.Media_Play();
    // The timer can only fire while waitFor spins the event loop. If no new request arrives within
    // ten minutes, the benchmark exits.
    if (!waitFor([&]() { return player.requestCount() > before; }, 600000)) {
        std::fprintf(stderr, "the open request never reached the emulator\n");
        std::exit(1);
    }
    // The request at index `before` is the first one to arrive after this open began; its arrival
    // stamp, minus t0, gives the time from Media_Play to the full request line.
    const double elapsed = double(player.requests().at(before).receivedNs - t0) / 1e6;
    tick.stop();
    *longestGapMs = longest;
    return elapsed;
}

// 500 threaded opens (the built-in server's PLAY road) to a dead share.
int deadShareRun(const QString& root) {
    constexpr int kPlays = 500;
    const int timeoutMs = mediaLimits().shareLookTimeoutMs;
    // The raw pointer stays usable after ownership moves to setSharePaths; the previous share
    // paths come back and are restored at the end.
    auto owned = std::make_unique<DeadShare>(root);
    const DeadShare* dead = owned.get();
    std::unique_ptr<platform::SharePaths> saved = platform::setSharePaths(std::move(owned));
    std::vector<qint64> askedNs(kPlays, 0);
    std::vector<qint64> endedNs(kPlays, 0);
    std::map<QString, int> endings;
    Set_Log_Sink([&](const QString& line) {
        const qsizetype open = line.indexOf(u"dead "_s);
        const qsizetype close = line.indexOf(u".mkv]"_s);
        if (!line.startsWith(u"Media open: ["_s) || open < 0 || close < 0) {
            return;
        }
        const int k = line.mid(open + 5, close - open - 5).toInt();
        endedNs[size_t(k)] = steadyNs();
        endings[line.sliced(line.indexOf(u"] "_s) + 2)]++;
    });
    const int threadsBefore = processThreads();
    int mostThreads = threadsBefore;
    int mostScans = 0;
    int ended = 0;
    {
        TMediaOpen open;
        // Counts the opens that report scanFinished; the wait below ends when all 500 have done
        // so.
        QObject::connect(&open, &TMediaOpen::scanFinished, &open, [&ended]() { ++ended; });
        Settings.s_Param2 = u"PLAY"_s;
        Settings.n_Thread = 1;
        const qint64 t0 = steadyNs();
        for (int k = 0; k < kPlays; ++k) {
            Settings.s_Param1 = u"\\\\127.0.0.1\\media\\dead "_s + QString::number(k) + u".mkv"_s;
            askedNs[size_t(k)] = steadyNs();
            open.Media_Play();
            // Lets queued results run between plays. Threads and live scans are sampled after each
            // play and during the wait, so the peaks cover both phases.
            QCoreApplication::processEvents();
            mostThreads = std::max(mostThreads, processThreads());
            mostScans = std::max(mostScans, liveShareScans());
        }
        // Allows three look time-outs plus 5 s for all plays to end.
        const bool allEnded = waitFor(
            [&]() {
                mostThreads = std::max(mostThreads, processThreads());
                mostScans = std::max(mostScans, liveShareScans());
                return ended == kPlays;
            },
            3 * timeoutMs + 5000);
        const double allMs = double(steadyNs() - t0) / 1e6;
        double longestMs = 0;
        int unanswered = 0;
        // A play with no stamp never logged an ending; for the others, the longest span from
        // asking to logged ending is kept.
        for (int k = 0; k < kPlays; ++k) {
            if (endedNs[size_t(k)] == 0) {
                ++unanswered;
            } else {
                longestMs = std::max(longestMs, double(endedNs[size_t(k)] - askedNs[size_t(k)]) / 1e6);
            }
        }
        std::printf("dead share, %d PLAYs:   look time-out %d ms, at most %d scan threads\n", kPlays, timeoutMs,
                    mediaLimits().maxShareScans);
        std::printf("  all ended:             %s, %d of %d, after %.1f ms\n", allEnded ? "yes" : "NO", ended, kPlays,
                    allMs);
        std::printf("  said nothing:          %d (goal: 0)\n", unanswered);
        std::printf("  longest ask to answer: %8.1f ms (goal: at most the time-out plus 250 ms)\n", longestMs);
        std::printf("  threads:               %d before, at most %d during (+%d), %d after; scan threads at most %d, "
                    "%d lookups still hanging\n",
                    threadsBefore, mostThreads, mostThreads - threadsBefore, processThreads(), mostScans,
                    dead->hanging());
        for (const auto& [ending, count] : endings) {
            std::printf("  %5d x %s\n", count, qPrintable(ending));
        }
    }
    // The sink is cleared before letting go, so any endings logged afterwards no longer touch the
    // vectors and map above.
    Set_Log_Sink({});
    // Unblocks every hung lookup, then waits up to 10 s for the scan threads to drain before the
    // thread count is printed again.
    dead->letGo();
    waitFor([]() { return liveShareScans() == 0; }, 10000);
    std::printf("  after the share answers again: %d scan threads, %d threads\n", liveShareScans(), processThreads());
    platform::setSharePaths(std::move(saved));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With --dead-share, an empty temporary folder serves as the root; its contents never matter,
    // because every lookup hangs.
    if (QCoreApplication::arguments().contains(u"--dead-share"_s)) {
        QTemporaryDir dir;
        return deadShareRun(dir.path());
    }
    QTemporaryDir dir;
    const QString root = dir.filePath(u"share"_s);
    std::printf("generating 20000 media files in 400 folders ...\n");
    // 400 folders of 50 media files each gives the 20,000 files named in the message.
    makeTree(root, 400, 50);
    platform::setSharePaths(std::make_unique<MountedShare>(root));
    // The masks list the five generated extensions in upper case; jpg and nfo appear in neither
    // mask.
    Settings.s_Audio_Mask = u"*.MP3;*.FLAC;*.APE;*.WAV;*.WV;*.AAC;*.M4A;*.OGG;*.WMA;*.ISO;"_s;
    Settings.s_Video_Mask = u"*.AVI;*.MKV;*.VOB;*.TS;*.MP4;*.M2TS;"_s;
    Settings.s_Show_Random = u"Off"_s;

    ThreadedEmulator emulator(emulator::Family::Dune);
    if (!emulator.isListening()) {
        std::fprintf(stderr, "the emulator does not listen\n");
        return 1;
    }
    Settings.s_ActivePlayer = u"Dune HD ["_s + emulator.player().hostAndPort() + u']';

    // The find result is discarded; it only fills the file cache, so the timed finds and opens
    // both run on a warm cache.
    findMs(root);  // warm the cache for both
    double gapMs = 0;
    // The first open is untimed, so the timed runs do not pay for first-use costs.
    threadedOpenMs(root, emulator.player(), &gapMs);

    std::vector<double> finds;
    std::vector<double> opens;
    std::vector<double> gaps;
    // The find and the open alternate within each run, so a change in machine load affects both
    // series alike.
    for (int run = 0; run < kRuns; ++run) {
        finds.push_back(findMs(root));
        opens.push_back(threadedOpenMs(root, emulator.player(), &gapMs));
        gaps.push_back(gapMs);
    }
    const double find = median(finds);
    const double open = median(opens);
    std::printf("find DIR -type f:        %8.1f ms (median of %d, warm cache)\n", find, kRuns);
    std::printf(
        "threaded open:           %8.1f ms (median of %d, warm cache; scan, playlist, request line at the "
        "emulator)\n",
        open, kRuns);
    std::printf("ratio open / find:       %8.2f (goal: at most 1.3 as a median of runs, no run above 1.5)\n",
                open / find);
    std::printf("longest 5 ms timer gap:  %8.1f ms (median of %d scans, worst %.1f; goal: at most 20)\n", median(gaps),
                kRuns, *std::max_element(gaps.begin(), gaps.end()));
    {
        std::vector<double> listings;
        std::vector<double> playlists;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Times the listing and the playlist writing separately on the main thread, without
            // the worker and the emulator, to show where the open's time goes.
            QStringList list = File_List(root, Media_Mask_Text());
            listings.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            Save2PlayList(list, root, u"QARN.pls"_s, poSorted, pkPls);
            playlists.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("  of which: listing %.1f ms, playlist %.1f ms (medians, on this thread)\n", median(listings),
                    median(playlists));
    }
    std::printf("load average:            %s", qPrintable(loadAverage()));
    const QList<QByteArray> lines = emulator.player().requestLines();
    std::printf("last request line:       %s\n", lines.isEmpty() ? "(none)" : lines.last().constData());

    const QString big = dir.filePath(u"big"_s);
    QDir().mkpath(big);
    for (int i = 0; i < 1500; ++i) {
        makeFile(big + u"/song "_s + QString::number(i) + u".mp3"_s);
    }
    const QStringList listed = File_List(big, Media_Mask_Text());
    const T_TmpRec found = Scan_Media(big, Media_Mask_Text(), {});
    QFile playlist(found.s_Path_File);
    const QByteArray text = playlist.open(QIODevice::ReadOnly) ? playlist.readAll() : QByteArray();
    // Prints the playlist's NumberOfEntries line, up to its '\r', to show how many of the 1500
    // files were taken; "(missing)" means the playlist file had no such line or could not be read.
    const qsizetype at = text.indexOf("NumberOfEntries=");
    std::printf("folder of 1500 matching: %8lld listed, playlist %s\n", qlonglong(listed.size()),
                at >= 0 ? text.mid(at, text.indexOf('\r', at) - at).constData() : "(missing)");
    // The dead-share run replaces the MountedShare installed above and restores it when it
    // finishes.
    return deadShareRun(root);
}
