#pragma once

// A folder listing that hangs as a listing of a share that stopped
// answering does, until the test lets it go; then it lists the folder.

#include "media_open.h"
#include "media_scan.h"

#include <QSemaphore>

#include <atomic>
#include <memory>

class StuckListing {
public:
    // The listing to hand to TMediaOpen::setLister. Every copy of it holds a
    // token, so that workerEnded() tells when the last worker is gone.
    TMediaOpen::TLister lister() {
        auto token = std::make_shared<int>(0);
        m_token = token;
        return [state = m_state, token](const QString& folder, const QString& masks, const TScanOptions& options) {
            state->entered.release();
            state->letGo.tryAcquire(1, 60000);  // the test lets go; the bound only keeps a failing test from hanging
            QStringList list = File_List(folder, masks, options);
            state->returned = true;
            return list;
        };
    }
    bool waitEntered(int ms) { return m_state->entered.tryAcquire(1, ms); }
    void letGo() { m_state->letGo.release(); }
    bool returned() const { return m_state->returned; }
    bool workerEnded() const { return m_token.expired(); }

private:
    struct State {
        QSemaphore entered;
        QSemaphore letGo;
        std::atomic<bool> returned{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::weak_ptr<int> m_token;
};
