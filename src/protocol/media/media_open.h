#pragma once

#include "command_dispatch.h"
#include "media_scan.h"
#include "open_outcome.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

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

// Opens media on the active player: from the command line, the built-in
// server's "PLAY" and the window-less start. Lives on the main thread.
// Whether the path lies on a network share is judged first: a path on no
// share (also one that climbs out of its share) is refused before anything
// is listed or written. A threaded open judges and scans (and writes the
// playlist) on a worker of its own and hands the result back to the main
// thread with a queued call, where it is sent to the player that is active
// then.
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
    // opens Settings.s_Param1; with Settings.n_Thread 1 on a worker (returns
    // at once), else judging, scan and request on this thread before it
    // returns.
    void Media_Play();
    // Starts a worker that classifies `path` and delivers to the main thread.
    void Send_File_Thread(const QString& path);
    // Calls the running scans off (the window closes): what they have found
    // is neither written nor sent.
    void stop();

    // How the last Media_Play ended; for a threaded open only whether it
    // started.
    const TOpenResult& lastResult() const { return m_lastResult; }
    // Where the answers to the open commands go (the window's answer reader);
    // none on the window-less road.
    void setSendTargets(const TSendTargets& targets) { m_targets = targets; }
    // Shows or hides the busy cursor around a folder listing (main thread).
    void setBusyCursor(std::function<void(bool)> cursor) { m_busyCursor = std::move(cursor); }
    // The folder listing of the scans; File_List unless a test hands in one.
    void setLister(TLister lister) { m_lister = std::move(lister); }
    // Workers started and not yet delivered or failed.
    int runningScans() const { return m_running; }

Q_SIGNALS:
    // A threaded open has ended: delivered (and sent, when something was
    // found), refused or failed.
    void scanFinished();

private:
    struct TFileThread;
    struct TScanLink;
    TOpenOutcome openHere(const QString& path);
    void Deliver(const TFileThread& thread);
    void finishScan();

    std::shared_ptr<TScanLink> m_link;
    std::function<void(bool)> m_busyCursor;
    TLister m_lister;
    TSendTargets m_targets;
    TOpenResult m_lastResult;
    int m_running = 0;
};
