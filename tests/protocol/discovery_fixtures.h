#pragma once

// Stand-ins for discovery tests: a neighbour table, the window's side of
// discovery, and a scan that records its probes instead of sending them.

#include "neighbour_table.h"
#include "player_discovery.h"
#include "settings.h"

#include <QList>
#include <QStringList>

#include <memory>

// Gives the lines it is told; installed while it lives.
class FakeNeighbourTable final : public platform::NeighbourTable {
public:
    explicit FakeNeighbourTable(QStringList lines) : m_lines(std::move(lines)) {}
    QStringList arpLines() const override { return m_lines; }

    static void install(const QStringList& lines) {
        platform::setNeighbourTable(std::make_unique<FakeNeighbourTable>(lines));
    }

private:
    QStringList m_lines;
};

// The player list and pad of the window, kept as the window keeps them:
// sorted without regard to case, the first entry made active on request.
class FakeDiscoveryView final : public IDiscoveryView {
public:
    bool confirmScan(const QString& text) override {
        asked << text;
        return answerYes;
    }
    void clearPlayers() override {
        players.clear();
        calls << QStringLiteral("clear");
    }
    void Add_Player() override {
        const QString& entry = Settings.s_ActivePlayer;
        if (players.contains(entry)) {
            return;
        }
        qsizetype at = 0;
        while (at < players.size() && players.at(at).compare(entry, Qt::CaseInsensitive) <= 0) {
            ++at;
        }
        players.insert(at, entry);
    }
    void Change_Players(int index) override {
        calls << QStringLiteral("Change_Players %1").arg(index);
        if (index >= 0 && index < players.size()) {
            Settings.s_ActivePlayer = players.at(index);
        }
    }
    int padSwitchTag() const override { return tag; }
    void setPadSwitchTag(int newTag) override { tag = newTag; }
    void Refresh_Swith() override { calls << QStringLiteral("Refresh_Swith"); }

    bool answerYes = true;
    QStringList asked;
    QStringList players;
    QStringList calls;
    int tag = 0;
};

// A scan that records the probes it would send; the test ends them.
class RecordingScan final : public TPlayerScan {
public:
    struct Started {
        quint64 id;
        TProbeTarget target;
    };

    QList<Started> started;   // every probe, in the order started
    QList<quint64> inFlight;  // ids not yet ended
    int aborted = 0;

    // Ends the oldest probe in flight without an answer, if there is one.
    void endOne() {
        if (!inFlight.isEmpty()) {
            probeEnded(inFlight.takeFirst(), false, {});
        }
    }
    // Ends every probe in flight without an answer.
    void endAll() {
        const QList<quint64> ids = std::exchange(inFlight, {});
        for (quint64 id : ids) {
            probeEnded(id, false, {});
        }
    }
    void answer(quint64 id, const QString& text) {
        inFlight.removeAll(id);
        probeEnded(id, true, text);
    }
    // The address of every group of four probes, in order: one entry per
    // time an address was probed.
    QStringList probedAddresses() const {
        QStringList result;
        for (qsizetype i = 0; i < started.size(); i += 4) {
            result << started.at(i).target.address;
        }
        return result;
    }
    // The addresses probed, each once, in order.
    QStringList addresses() const {
        QStringList result;
        for (const Started& probe : started) {
            if (result.isEmpty() || result.last() != probe.target.address) {
                result << probe.target.address;
            }
        }
        return result;
    }

protected:
    void startProbe(quint64 id, const TProbeTarget& target) override {
        started.append({id, target});
        inFlight << id;
    }
    void abortProbes() override {
        ++aborted;
        inFlight.clear();
    }
};
