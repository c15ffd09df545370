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

#include <QCoreApplication>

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

// The window logs where a path lies when it is refused for that.
void logRefusal(TOpenOutcome outcome, const QString& path) {
    if (isShareRefusal(outcome)) {
        Add_Log(u"Media open: "_s + openOutcomeText({outcome, path}));
    }
}

}  // namespace

// What the workers of an open share with it. The workers are not waited
// for without bound: a listing of a share that stopped answering may never
// return, so they hold this, not the open.
struct TMediaOpen::TScanLink {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable idle;
    TMediaOpen* owner = nullptr;  // null once the open is gone: nothing more is handed back
    int working = 0;              // workers not yet ended

    // Runs `work` with the open on its (main) thread later, if it is still there.
    void handBack(std::function<void(TMediaOpen&)> work) {
        const std::lock_guard lock(mutex);
        if (owner != nullptr) {
            TMediaOpen* open = owner;
            QMetaObject::invokeMethod(
                open, [open, work = std::move(work)]() { work(*open); }, Qt::QueuedConnection);
        }
    }
    void workerEnded() {
        const std::lock_guard lock(mutex);
        --working;
        idle.notify_all();
    }
};

// One threaded open: what it was given and what its scan found.
struct TMediaOpen::TFileThread {
    QString s_ThPath;
    QString s_ThPath_File;
    QString s_ThAll_Mask;
    bool b_ThDVD = false;
    bool b_ThBluRay = false;
    bool b_Thm3u = false;
    bool b_ThISO = false;
    bool b_ThFile = false;
    bool random = false;  // Settings.s_Show_Random "On" at the start
    int playListType = 0;
    std::optional<TOpenOutcome> refusal;  // where the path lies does not let it open

    void Execute(const TScanOptions& options, const platform::SharePaths& shares) {
        const TMediaTarget target = judgeMediaPath(s_ThPath, shares);
        if (target.refusal) {
            refusal = target.refusal;
            return;
        }
        const T_TmpRec found = Scan_Media(target.local, s_ThAll_Mask, options);
        s_ThPath_File = found.s_Path_File;
        b_ThDVD = found.b_DVD;
        b_ThBluRay = found.b_BluRay;
        b_Thm3u = found.b_M3U;
        b_ThISO = found.b_ISO;
        b_ThFile = found.b_File;
    }
};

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

TMediaOpen::TMediaOpen(QObject* parent) : QObject(parent), m_link(std::make_shared<TScanLink>()) {
    m_link->owner = this;
}

TMediaOpen::~TMediaOpen() {
    stop();
    std::unique_lock lock(m_link->mutex);
    m_link->idle.wait_for(lock, kCallOffWait, [this]() { return m_link->working == 0; });
    m_link->owner = nullptr;
}

void TMediaOpen::stop() { m_link->cancelled = true; }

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

TOpenOutcome TMediaOpen::openHere(const QString& path) {
    const TMediaTarget target = judgeMediaPath(path, platform::sharePaths());
    if (target.refusal) {
        logRefusal(*target.refusal, path);
        return *target.refusal;
    }
    TScanOptions options = scanOptionsFromSettings();
    options.busyCursor = m_busyCursor;
    options.lister = m_lister;
    storeFound(Scan_Media(target.local, Media_Mask_Text(), options), options.random);
    return Send_Media_Type(m_targets);
}

void TMediaOpen::Send_File_Thread(const QString& path) {
    Set_Module(u"Send_File_Thread"_s, 985);
    try {
        TFileThread thread;
        thread.s_ThPath = path;
        thread.s_ThPath_File = path;
        thread.s_ThAll_Mask = Media_Mask_Text();
        const TScanOptions settingsNow = scanOptionsFromSettings();
        thread.random = settingsNow.random;
        thread.playListType = settingsNow.playListType;
        const platform::SharePaths* shares = &platform::sharePaths();
        {
            const std::lock_guard lock(m_link->mutex);
            ++m_link->working;
        }
        ++m_running;
        std::thread([link = m_link, thread, lister = m_lister, shares]() mutable {
            TScanOptions options;
            options.random = thread.random;
            options.playListType = thread.playListType;
            options.cancelled = &link->cancelled;
            options.lister = lister;
            // The cursor belongs to the main thread: the changes go there.
            options.busyCursor = [link](bool busy) {
                link->handBack([busy](TMediaOpen& open) {
                    if (open.m_busyCursor) {
                        open.m_busyCursor(busy);
                    }
                });
            };
            try {
                thread.Execute(options, *shares);
                link->handBack([thread](TMediaOpen& open) { open.Deliver(thread); });
            } catch (const std::exception& e) {
                if (!link->cancelled) {
                    Add_Log(u"Error: [5025] ["_s + Exception_Text(e, thread.s_ThPath) + u']');
                }
                link->handBack([](TMediaOpen& open) { open.finishScan(); });
            } catch (...) {
                if (!link->cancelled) {
                    Add_Log(u"Error: [5025] [Unknown exception\r\n"_s + thread.s_ThPath + u']');
                }
                link->handBack([](TMediaOpen& open) { open.finishScan(); });
            }
            link->workerEnded();
        }).detach();
    } catch (...) {
        Add_Log(u"Error: [5035] ["_s + exceptionMessage(std::current_exception()) + u']');
    }
}

void TMediaOpen::Deliver(const TFileThread& thread) {
    try {
        if (m_link->cancelled) {
            // Called off: what the scan found is not opened.
        } else if (thread.refusal) {
            logRefusal(*thread.refusal, thread.s_ThPath);
        } else {
            storeFound({thread.s_ThPath_File, thread.b_ThDVD, thread.b_ThBluRay, thread.b_Thm3u, thread.b_ThISO,
                        thread.b_ThFile},
                       thread.random);
            Send_Media_Type(m_targets);
        }
    } catch (...) {
        Add_Log(u"Error: [5065] ["_s + exceptionMessage(std::current_exception()) + u']');
    }
    finishScan();
}

void TMediaOpen::finishScan() {
    --m_running;
    Q_EMIT scanFinished();
}
