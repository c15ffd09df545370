#include "media_open.h"

#include "command_dispatch.h"
#include "command_line.h"
#include "file_name_codec.h"
#include "helpers.h"
#include "log_router.h"
#include "main_settings.h"
#include "media_target.h"
#include "module_trace.h"
#include "player_entry.h"
#include "playlist_writer.h"
#include "settings.h"
#include "share_path.h"
#include "share_watch.h"
#include "media_limits.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The sender of an open command: an action without a help keyword.
class TOpenAction final : public ISendingAction {
public:
    QString helpKeyword() const override { return {}; }
};

QString exceptionMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return u"Unknown exception"_s;
    }
}

TSendCommand openCommandFor(const TSettings& s) {
    if (s.b_M3U) {
        return cmPlayPlaylist;
    }
    if (s.b_DVD) {
        return cmLaunchShareUrl;
    }
    if (s.b_BluRay) {
        return cmPlayBluray;
    }
    if (s.b_ISO) {
        return cmLaunchShareUrl;
    }
    if (s.b_File) {
        return cmPlayFile;
    }
    return cmKey;
}

// Takes what a scan found into the settings that the open command reads
// (both the synchronous and the threaded road).
void storeFound(const T_TmpRec& found, bool random) {
    if (found.b_M3U && !found.b_File) {
        Settings.n_Sort_PLS = random ? poShuffled : poSorted;
    }
    Settings.s_Path_File = found.s_Path_File;
    Settings.b_DVD = found.b_DVD;
    Settings.b_BluRay = found.b_BluRay;
    Settings.b_M3U = found.b_M3U;
    Settings.b_ISO = found.b_ISO;
    Settings.b_File = found.b_File;
}

// How long a closing open waits for its scans to see the call-off: the
// listing looks for it between two folders, the playlist between two parts
// of its file.
constexpr std::chrono::seconds kCallOffWait{2};

// Scan threads alive in the process (a process-wide bound: a thread stuck on
// a dead share outlives the open that started it).
std::atomic<int> g_liveScans{0};

// The window logs where a path lies when it is refused for that.
void logRefusal(TOpenOutcome outcome, const QString& path) {
    if (isShareRefusal(outcome)) {
        Add_Log(u"Media open: "_s + openOutcomeText({outcome, path}));
    }
}

void logOutcome(TOpenOutcome outcome, const QString& path) {
    Add_Log(u"Media open: "_s + openOutcomeText({outcome, path}));
}

// How often the main thread looks at its scans: often enough that a time-out
// ends near its time.
int watchIntervalMs() { return std::clamp(mediaLimits().shareLookTimeoutMs / 4, 10, 250); }

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// What an open's scan thread and the open share. The threads are not waited
// for without bound: a look at a share that stopped answering may never
// return, so they hold this, not the open.
struct TMediaOpen::TScanLink {
    std::mutex mutex;
    std::condition_variable idle;
    TMediaOpen* owner = nullptr;  // null once the open is gone: nothing more is handed back
    int working = 0;              // scan threads not yet ended

    // Runs `work` with the open on its (main) thread later, if it is still there.
    void handBack(std::function<void(TMediaOpen&)> work) {
        const std::lock_guard lock(mutex);
        if (owner != nullptr) {
            TMediaOpen* open = owner;
            QMetaObject::invokeMethod(
                open, [open, work = std::move(work)]() { work(*open); }, Qt::QueuedConnection);
        }
    }
    // A scan thread ends; one given up on was counted out already.
    void scanEnded(bool& givenUp) {
        const std::lock_guard lock(mutex);
        if (!givenUp) {
            --working;
        }
        givenUp = true;
        idle.notify_all();
    }
    // The open stops waiting for a scan stuck on a dead share: closing
    // does not wait for it either.
    void giveUp(bool& givenUp) { scanEnded(givenUp); }
};

// One open: what it was given (taken on the main thread when it was asked
// for) and what its scan found.
struct TMediaOpen::TScanJob {
    QString s_ThPath;
    QString s_ThAll_Mask;
    bool random = false;  // Settings.s_Show_Random "On" when asked for
    int playListType = 0;
    TLister lister;
    const platform::SharePaths* shares = nullptr;
    qint64 askedAtMs = 0;
    std::atomic<bool> cancelled{false};  // superseded, timed out or the window closed
    TShareWatch watch;

    // Written by the scan thread before `ended`, read after it.
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    T_TmpRec found;
    std::optional<TOpenOutcome> refusal;  // where the path lies does not let it open
    QString failure;                      // the 5025 text of a scan that threw

    bool finished = false;  // main thread: the open has ended and said so
    bool givenUp = false;   // counted out of the link's working threads (under its mutex)

    // The scan thread's work: judges the path, then classifies it.
    void Execute(const std::function<void(bool)>& busyCursor) {
        TScanOptions options;
        options.random = random;
        options.playListType = playListType;
        options.cancelled = &cancelled;
        options.lister = lister;
        options.watch = &watch;
        options.busyCursor = busyCursor;
        try {
            const TMediaTarget target = judgeMediaPath(s_ThPath, *shares);
            watch.mark();
            if (target.refusal) {
                refusal = target.refusal;
            } else {
                found = Scan_Media(target.local, s_ThAll_Mask, options);
            }
        } catch (const std::exception& e) {
            failure = Exception_Text(e, s_ThPath);
        } catch (...) {
            failure = u"Unknown exception\r\n"_s + s_ThPath;
        }
        const std::lock_guard lock(mutex);
        ended = true;
        endedSignal.notify_all();
    }
};

int liveShareScans() { return g_liveScans.load(); }

QString commandLineMediaPath() {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        return {};
    }
    // The raw bytes, when they are those of the same argument (the toolkit
    // may have taken arguments of its own out of the list).
    const QList<QByteArray> bytes = platform::commandLineBytes();
    if (bytes.size() > 1 && QString::fromLocal8Bit(bytes[1]) == arguments[1]) {
        return absoluteMediaPath(decodeFileName(bytes[1]));
    }
    return absoluteMediaPath(arguments[1]);
}

QString mediaShareForm(const QString& path) {
    if (path.startsWith(u"\\\\"_s)) {
        return path;
    }
    const QString mapped = platform::sharePaths().networkPath(path);
    return mapped.startsWith(u"\\\\"_s) ? mapped : QString();
}

TOpenOutcome Send_Media_Type(const TSendTargets& targets) {
    Set_Module(u"Send_Media_Type"_s, 0);
    try {
        const TSendCommand command = openCommandFor(Settings);
        if (command == 0) {
            return TOpenOutcome::NothingToOpen;
        }
        const QString shareForm = mediaShareForm(Settings.s_Path_File);
        if (shareForm.isEmpty()) {
            logRefusal(TOpenOutcome::NoShare, Settings.s_Path_File);
            return TOpenOutcome::NoShare;
        }
        const bool noPlayer = Host_From_Player(Settings.s_ActivePlayer).isEmpty();
        const TOpenAction sender;
        const bool sent = Send(&sender, command, shareForm, TSendMode(Settings.n_Thread), Settings.s_ActivePlayer, targets);
        if (noPlayer) {
            return TOpenOutcome::NoPlayer;
        }
        if (!sent) {
            return TOpenOutcome::NotForPlayer;
        }
        if (Settings.n_Thread != smThreaded && Main_Settings.s_Error_HTTP == u"5011"_s) {
            return TOpenOutcome::PlayerFailed;
        }
        return TOpenOutcome::Opened;
    } catch (...) {
        Add_Log(u"Error: [5066] ["_s + exceptionMessage(std::current_exception()) + u']');
    }
    return TOpenOutcome::PlayerFailed;
}

TMediaOpen::TMediaOpen(QObject* parent)
    : QObject(parent), m_link(std::make_shared<TScanLink>()), m_watch(new QTimer(this)) {
    m_link->owner = this;
    connect(m_watch, &QTimer::timeout, this, &TMediaOpen::watchScans);
}

TMediaOpen::~TMediaOpen() {
    stop();
    std::unique_lock lock(m_link->mutex);
    m_link->idle.wait_for(lock, kCallOffWait, [this]() { return m_link->working == 0; });
    m_link->owner = nullptr;
}

void TMediaOpen::stop() {
    if (m_current) {
        m_current->cancelled = true;
    }
    m_current.reset();
    m_pending.reset();
}

void TMediaOpen::Media_Play() {
    Set_Module(u"Media_Play"_s, 914);
    m_lastResult = {TOpenOutcome::NotPlay, Settings.s_Param1};
    if (Settings.s_Param2 != u"PLAY"_s) {
        return;
    }
    if (Settings.n_Thread == 1) {
        Send_File_Thread(Settings.s_Param1);
        m_lastResult.outcome = TOpenOutcome::Opened;
        return;
    }
    m_lastResult.outcome = openHere(Settings.s_Param1);
}

std::shared_ptr<TMediaOpen::TScanJob> TMediaOpen::newJob(const QString& path) const {
    auto job = std::make_shared<TScanJob>();
    job->s_ThPath = path;
    job->s_ThAll_Mask = Media_Mask_Text();
    const TScanOptions settingsNow = scanOptionsFromSettings();
    job->random = settingsNow.random;
    job->playListType = settingsNow.playListType;
    job->lister = m_lister;
    job->shares = &platform::sharePaths();
    job->askedAtMs = nowMs();
    return job;
}

// Starts the scan thread of `job` when the bound of scan threads allows one.
bool TMediaOpen::startScan(const std::shared_ptr<TScanJob>& job, bool threaded) {
    if (g_liveScans.fetch_add(1) >= mediaLimits().maxShareScans) {
        --g_liveScans;
        return false;
    }
    {
        const std::lock_guard lock(m_link->mutex);
        ++m_link->working;
    }
    job->watch.mark();
    try {
        std::thread([job, link = m_link, threaded]() {
            // The cursor belongs to the main thread: the changes go there.
            std::function<void(bool)> cursor;
            if (threaded) {
                cursor = [link](bool busy) {
                    link->handBack([busy](TMediaOpen& open) {
                        if (open.m_busyCursor) {
                            open.m_busyCursor(busy);
                        }
                    });
                };
            }
            job->Execute(cursor);
            // Counted out first, so that the open waiting for a thread can
            // start as soon as this one is handed back.
            --g_liveScans;
            link->scanEnded(job->givenUp);
            if (threaded) {
                link->handBack([job](TMediaOpen& open) { open.scanEnded(job); });
            }
        }).detach();
    } catch (...) {
        m_link->scanEnded(job->givenUp);
        --g_liveScans;
        throw;
    }
    return true;
}

TOpenOutcome TMediaOpen::openHere(const QString& path) {
    const std::shared_ptr<TScanJob> job = newJob(path);
    bool started = false;
    try {
        started = startScan(job, false);
    } catch (...) {
        Add_Log(u"Error: [5035] ["_s + exceptionMessage(std::current_exception()) + u']');
        return TOpenOutcome::NothingToOpen;
    }
    if (!started) {
        logOutcome(TOpenOutcome::Busy, path);
        return TOpenOutcome::Busy;
    }
    if (m_busyCursor) {
        m_busyCursor(true);
    }
    bool ended = false;
    {
        const int limit = mediaLimits().shareLookTimeoutMs;
        std::unique_lock lock(job->mutex);
        while (!job->ended && job->watch.silentMs() <= limit) {
            job->endedSignal.wait_for(lock, std::chrono::milliseconds(watchIntervalMs()));
        }
        ended = job->ended;
    }
    if (m_busyCursor) {
        m_busyCursor(false);
    }
    // The scan's log lines (the playlist writer's among them) come before
    // what follows from them.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    if (!ended) {
        // Left behind in its call: nothing it finds is written or sent.
        job->cancelled = true;
        m_link->giveUp(job->givenUp);
        logOutcome(TOpenOutcome::NoAnswer, path);
        return TOpenOutcome::NoAnswer;
    }
    return deliverHere(*job);
}

// What a scan that ended found, opened on the active player (main thread).
TOpenOutcome TMediaOpen::deliverHere(TScanJob& job) {
    if (job.refusal) {
        logRefusal(*job.refusal, job.s_ThPath);
        return *job.refusal;
    }
    if (!job.failure.isEmpty()) {
        Add_Log(u"Error: [5025] ["_s + job.failure + u']');
        return TOpenOutcome::NothingToOpen;
    }
    storeFound(job.found, job.random);
    return Send_Media_Type(m_targets);
}

void TMediaOpen::Send_File_Thread(const QString& path) {
    Set_Module(u"Send_File_Thread"_s, 985);
    try {
        std::shared_ptr<TScanJob> job = newJob(path);
        ++m_running;
        // The newest open is the one the player ends on.
        if (m_current) {
            m_current->cancelled = true;
            endOpen(*m_current, TOpenOutcome::Superseded);
            m_current.reset();
        }
        if (m_pending) {
            endOpen(*m_pending, TOpenOutcome::Superseded);
        }
        m_pending = std::move(job);
        startPending();
        if (m_pending && !m_watch->isActive()) {
            m_watch->start(watchIntervalMs());
        }
    } catch (...) {
        Add_Log(u"Error: [5035] ["_s + exceptionMessage(std::current_exception()) + u']');
        if (m_pending) {
            endOpen(*m_pending, std::nullopt);
            m_pending.reset();
        }
    }
}

// Starts the waiting open if a scan thread is free; one that cannot be
// started is ended with a log line instead of staying in the way.
void TMediaOpen::startPendingOrDrop() {
    try {
        startPending();
    } catch (...) {
        Add_Log(u"Error: [5035] ["_s + exceptionMessage(std::current_exception()) + u']');
        if (m_pending) {
            endOpen(*m_pending, std::nullopt);
            m_pending.reset();
        }
    }
}

void TMediaOpen::startPending() {
    if (!m_pending || !startScan(m_pending, true)) {
        return;
    }
    m_current = std::move(m_pending);
    m_pending.reset();
    if (!m_watch->isActive()) {
        m_watch->start(watchIntervalMs());
    }
}

void TMediaOpen::scanEnded(const std::shared_ptr<TScanJob>& job) {
    if (job == m_current) {
        m_current.reset();
    }
    if (job->cancelled) {
        endOpen(*job, std::nullopt);  // called off: what it found is not opened
    } else if (!job->finished) {
        try {
            deliverHere(*job);
        } catch (...) {
            Add_Log(u"Error: [5065] ["_s + exceptionMessage(std::current_exception()) + u']');
        }
        endOpen(*job, std::nullopt);
    }
    startPendingOrDrop();
}

// The main thread's look at its scans: a share that stopped answering ends
// the open; an open that found no scan thread free within the time-out is
// refused.
void TMediaOpen::watchScans() {
    const int limit = mediaLimits().shareLookTimeoutMs;
    if (m_current && m_current->watch.silentMs() > limit) {
        m_current->cancelled = true;
        m_link->giveUp(m_current->givenUp);
        endOpen(*m_current, TOpenOutcome::NoAnswer);
        m_current.reset();
    }
    if (m_pending) {
        startPendingOrDrop();
    }
    if (m_pending && nowMs() - m_pending->askedAtMs > limit) {
        endOpen(*m_pending, TOpenOutcome::Busy);
        m_pending.reset();
    }
    if (!m_current && !m_pending) {
        m_watch->stop();
    }
}

// An open has ended without being delivered: it says why (when `said`).
void TMediaOpen::endOpen(TScanJob& job, std::optional<TOpenOutcome> said) {
    if (job.finished) {
        return;
    }
    job.finished = true;
    if (said) {
        logOutcome(*said, job.s_ThPath);
    }
    --m_running;
    Q_EMIT scanFinished();
}
