#pragma once

// A mounted share that stopped answering: resolving a path on it hangs, as
// realpath on a dead mount does, until the test lets every call go.

#include "share_path.h"

#include <QSemaphore>

#include <atomic>
#include <memory>

class DeadShare final : public platform::SharePaths {
public:
    explicit DeadShare(QByteArray mountTable) : m_table(std::move(mountTable)) {}

    QString networkPath(const QString& path) const override { return platform::mapToNetworkPath(path, m_table); }
    QString localPath(const QString& networkPath) const override {
        return platform::mapToLocalPath(networkPath, m_table, {}, {});
    }
    QByteArray resolvedPath(const QByteArray& path) const override {
        if (m_state->dead) {
            ++m_state->hanging;
            m_state->letGo.tryAcquire(1, 120000);  // the bound only keeps a failing test from hanging
            --m_state->hanging;
        }
        return SharePaths::resolvedPath(path);
    }

    // From now on no look comes back until letGo().
    void die() { m_state->dead = true; }
    // The share answers again: every hanging call returns.
    void letGo() {
        m_state->dead = false;
        m_state->letGo.release(100000);
    }
    int hanging() const { return m_state->hanging; }

private:
    struct State {
        std::atomic<bool> dead{false};
        std::atomic<int> hanging{0};
        QSemaphore letGo;
    };
    QByteArray m_table;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
