#pragma once

#include "command_dispatch.h"
#include "media_scan.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

// The local path to classify: a network path \\server\share\rest becomes
// its place on a mounted share; any other path, or one on no mount, stays.
QString mediaLocalPath(const QString& path);

// The address a player reaches for a local path: the network form
// \\server\share\rest of a path on a mounted share (or a path already in that
// form), or empty when the path lies on no share.
QString mediaShareForm(const QString& path);

// The first command-line argument, the path to open, with the bytes of its
// name kept; empty without arguments.
QString commandLineMediaPath();

// Sends the open command that the classification in Settings selects
// (playlist 103, DVD folder 61, Blu-ray folder 104, ISO image 61, other file
// 100) to the active player, with the dispatch mode Settings.n_Thread. A path
// that lies on no network share is logged once and not sent. The answer goes
// to `targets.handler`, if any.
void Send_Media_Type(const TSendTargets& targets = {});

// Opens media on the active player: from the command line, the built-in
// server's "PLAY" and the window-less start. Lives on the main thread.
// A threaded open scans (and writes the playlist) on a worker of its own and
// hands the result back to the main thread with a queued call, where it is
// sent to the player that is active then.
class TMediaOpen final : public QObject {
    Q_OBJECT

public:
    explicit TMediaOpen(QObject* parent = nullptr);
    // Stops the listings still running and waits for their workers.
    ~TMediaOpen() override;

    // The entry point: acts when Settings.s_Param2 is exactly "PLAY" and
    // opens Settings.s_Param1; with Settings.n_Thread 1 on a worker (returns
    // at once), else scan and request on this thread before it returns.
    void Media_Play();
    // Starts a worker that classifies `path` and delivers to the main thread.
    void Send_File_Thread(const QString& path);

    // Where the answers to the open commands go (the window's answer reader);
    // none on the window-less road.
    void setSendTargets(const TSendTargets& targets) { m_targets = targets; }
    // Shows or hides the busy cursor around a folder listing (main thread).
    void setBusyCursor(std::function<void(bool)> cursor) { m_busyCursor = std::move(cursor); }
    // Workers started and not yet delivered or failed.
    int runningScans() const { return m_running; }

Q_SIGNALS:
    // A threaded open has ended: delivered (and sent, when something was
    // found) or failed.
    void scanFinished();

private:
    struct TFileThread;
    void Deliver(const TFileThread& thread);
    void finishScan();

    QThreadPool m_pool;
    std::atomic<bool> m_closing{false};
    std::function<void(bool)> m_busyCursor;
    TSendTargets m_targets;
    int m_running = 0;
};
