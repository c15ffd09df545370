#pragma once

#include "command_dispatch.h"
#include "media_scan.h"
#include "open_outcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

// The address a player reaches for a local path: the network form
// \\server\share\rest of a path on a mounted share (or a path already in that
// form), or empty when the path lies on no share.
QString mediaShareForm(const QString& path);

// The first command-line argument, the path to open, with the bytes of its
// name kept and a relative path taken from the working directory; empty
// without arguments.
QString commandLineMediaPath();

// Sends the open command that the classification in Settings selects
// (playlist 103, DVD folder 61, Blu-ray folder 104, ISO image 61, other file
// 100) to the active player, with the dispatch mode Settings.n_Thread. A path
// that lies on no network share is logged once and not sent. The answer goes
// to `targets.handler`, if any. Returns how it went (with the threaded
// dispatch, Opened once the request is on its way).
TOpenOutcome Send_Media_Type(const TSendTargets& targets = {});

// Scan threads alive in the process, those left behind on a share that
// stopped answering included (bounded by mediaLimits().maxShareScans).
int liveShareScans();

// Opens media on the active player: from the command line, the built-in
// server's "PLAY" and the window-less start. Lives on the main thread.
// Whether the path lies on a network share is judged first: a path on no
// share (also one that climbs out of its share) is refused before anything
// is listed or written. Judging and scanning (and writing the playlist) run
// on a scan thread, watched from the main thread: when a look at the share
// does not come back within its time-out the open fails (the thread, stuck
// in the call, is left behind and counts against the bound of scan threads).
// The last open asked for is the one the player ends on: a newer open
// supersedes one still scanning (nothing it finds is written or sent), so
// the open commands reach the player in the order asked. Every open that is
// not sent says why in the log.
class TMediaOpen final : public QObject {
    Q_OBJECT

public:
    using TLister = std::function<QStringList(const QString& folder, const QString& masks, const TScanOptions&)>;

    explicit TMediaOpen(QObject* parent = nullptr);
    // Calls the running scans off and gives them a moment to end; a scan
    // stuck on a share that stopped answering is left behind, and nothing it
    // finds is written or sent.
    ~TMediaOpen() override;

    // The entry point: acts when Settings.s_Param2 is exactly "PLAY" and
    // opens Settings.s_Param1; with Settings.n_Thread 1 the scan is handed
    // back to the main thread later (returns at once), else the result and
    // the request come before it returns, at the latest one look time-out on.
    void Media_Play();
    // Asks for a threaded open of `path`, superseding any open still
    // scanning or waiting for a scan thread.
    void Send_File_Thread(const QString& path);
    // Calls the running scans off (the window closes): what they have found
    // is neither written nor sent.
    void stop();

    // How the last Media_Play ended; for a threaded open only whether it
    // was taken.
    const TOpenResult& lastResult() const { return m_lastResult; }
    // Where the answers to the open commands go (the window's answer reader);
    // none on the window-less road.
    void setSendTargets(const TSendTargets& targets) { m_targets = targets; }
    // Shows or hides the busy cursor around a scan (main thread).
    void setBusyCursor(std::function<void(bool)> cursor) { m_busyCursor = std::move(cursor); }
    // The folder listing of the scans; File_List unless a test hands in one.
    void setLister(TLister lister) { m_lister = std::move(lister); }
    // Threaded opens asked for and not yet ended (sent, refused, failed or
    // superseded).
    int runningScans() const { return m_running; }

Q_SIGNALS:
    // A threaded open has ended: delivered (and sent, when something was
    // found), refused, failed or superseded.
    void scanFinished();

private:
    struct TScanJob;
    struct TScanLink;
    std::shared_ptr<TScanJob> newJob(const QString& path) const;
    bool startScan(const std::shared_ptr<TScanJob>& job, bool threaded);
    TOpenOutcome openHere(const QString& path);
    TOpenOutcome deliverHere(TScanJob& job);
    void startPending();
    void startPendingOrDrop();
    void scanEnded(const std::shared_ptr<TScanJob>& job);
    void watchScans();
    void endOpen(TScanJob& job, std::optional<TOpenOutcome> said);

    std::shared_ptr<TScanLink> m_link;
    std::shared_ptr<TScanJob> m_current;  // the newest open whose scan runs
    std::shared_ptr<TScanJob> m_pending;  // the newest open, waiting for a scan thread
    QTimer* m_watch = nullptr;
    std::function<void(bool)> m_busyCursor;
    TLister m_lister;
    TSendTargets m_targets;
    TOpenResult m_lastResult;
    int m_running = 0;
};
