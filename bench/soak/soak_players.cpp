/*
 * Builds the soak run's three emulated players and counts what reaches them. Each player's
 * requestReceived signal is relayed through a queued connection to a lambda owned by m_counting.
 * That lambda adds to m_requests and, for the flaky player only, steps through a fixed fault
 * cycle: it sets the fault the following request meets and tallies it in m_injected. printCounts
 * reports both maps against a snapshot the caller took earlier.
 */
#include "soak_players.h"

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;
using emulator::Fault;

namespace {

// The flaky player's behaviour, one step per request it receives.
const QList<std::pair<const char*, Fault>>& faultCycle() {
    // Built once on the first call, as a function-local static, and shared by every later call;
    // the 13 entries put a clean "none" answer between each two misbehaviours.
    static const QList<std::pair<const char*, Fault>> cycle = [] {
        QList<std::pair<const char*, Fault>> c;
        Fault none;
        Fault drop;
        drop.kind = Fault::CloseWithoutAnswer;
        Fault late;
        late.delayMs = 6000;  // beyond the five seconds a command may take
        Fault garbage;
        garbage.kind = Fault::Garbage;
        garbage.garbageBytes = 700;
        Fault garbageBody;
        garbageBody.kind = Fault::GarbageBody;
        garbageBody.garbageBytes = 700;
        Fault error;
        error.kind = Fault::HttpError;
        error.status = 503;
        Fault cut;
        cut.kind = Fault::CloseMidAnswer;
        c << std::pair{"none", none} << std::pair{"none", none} << std::pair{"drop", drop} << std::pair{"none", none}
          << std::pair{"late", late} << std::pair{"none", none} << std::pair{"garbage", garbage}
          << std::pair{"none", none} << std::pair{"garbage body", garbageBody} << std::pair{"none", none}
          << std::pair{"http 503", error} << std::pair{"none", none} << std::pair{"cut answer", cut};
        return c;
    }();
    return cycle;
}

}  // namespace

// Trims before both tests, so an indented "#" line is a comment too; e.g. "  # warm\n\n move \n"
// gives the single step "move".
QStringList scriptSteps(const QString& text) {
    QStringList steps;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(u'#')) {
            steps << line.trimmed();
        }
    }
    return steps;
}

SoakPlayers::SoakPlayers() {
    count(m_dune, u"Dune HD"_s, false);
    count(m_zappiti, u"Zappiti"_s, false);
    count(m_zidoo, u"Zidoo (flaky)"_s, true);
}

bool SoakPlayers::areListening() const {
    return m_dune.isListening() && m_zappiti.isListening() && m_zidoo.isListening();
}

void SoakPlayers::clearRecordings() {
    for (ThreadedEmulator* player : {&m_dune, &m_zappiti, &m_zidoo}) {
        player->player().clearRequests();
    }
}

void SoakPlayers::printCounts(const QMap<QString, int>& atStart, int width) const {
    int total = 0;
    std::printf("soak: requests received by the players during the run:\n");
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        // A name missing from atStart counts from 0, since QMap::value gives a default int; e.g.
        // 250 now and 40 at the start prints 210 (250 with the warm-up).
        const int during = it.value() - atStart.value(it.key());
        total += during;
        std::printf("  %-*s %8d (%d with the warm-up)\n", width, qPrintable(it.key()), during, it.value());
    }
    std::printf("  %-*s %8d\n", width, "all", total);
    std::printf("soak: misbehaviour of the flaky player, per kind (whole run):\n");
    for (auto it = m_injected.cbegin(); it != m_injected.cend(); ++it) {
        std::printf("  %-*s %8d\n", width, qPrintable(it.key()), it.value());
    }
}

void SoakPlayers::count(ThreadedEmulator& player, const QString& name, bool flaky) {
    // Queued, so the lambda runs in the thread m_counting lives in, whatever thread emits the
    // signal; the maps and m_flakyStep are then touched from that one thread.
    QObject::connect(
        &player.player(), &emulator::PlayerEmulator::requestReceived, &m_counting,
        [this, &player, name, flaky](const QByteArray&) {
            ++m_requests[name];
            if (flaky) {
                // The next request meets the next behaviour of the cycle.
                const auto& [kind, fault] = faultCycle().at(m_flakyStep++ % faultCycle().size());
                player.player().setFault(fault);
                ++m_injected[QString::fromLatin1(kind)];
            }
        },
        Qt::QueuedConnection);
}
