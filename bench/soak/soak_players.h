#pragma once

#include "player_emulator.h"
#include "threaded_emulator.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The steps of a soak script: its lines, trimmed, without blank lines and
// "#" comments.
QStringList scriptSteps(const QString& text);

// The three emulated players of a soak run on 127.0.0.1: Dune HD, Zappiti
// and a flaky Zidoo that meets the next misbehaviour of a fixed cycle
// (dropped connection, late answer, garbage, an error ...) with every
// request. The requests each receives are counted as they arrive.
class SoakPlayers {
public:
    SoakPlayers();
    SoakPlayers(const SoakPlayers&) = delete;
    SoakPlayers& operator=(const SoakPlayers&) = delete;

    bool areListening() const;
    emulator::PlayerEmulator& dune() { return m_dune.player(); }
    emulator::PlayerEmulator& zappiti() { return m_zappiti.player(); }
    emulator::PlayerEmulator& zidoo() { return m_zidoo.player(); }

    // Empties the emulators' own recordings so that they do not grow.
    void clearRecordings();

    // Requests per player, by the name it is counted under.
    const QMap<QString, int>& requests() const { return m_requests; }

    // Prints the requests received since `atStart` and the flaky player's
    // misbehaviour per kind, names in a column `width` wide.
    void printCounts(const QMap<QString, int>& atStart, int width) const;

private:
    void count(ThreadedEmulator& player, const QString& name, bool flaky);

    ThreadedEmulator m_dune{emulator::Family::Dune};
    ThreadedEmulator m_zappiti{emulator::Family::Zappiti};
    ThreadedEmulator m_zidoo{emulator::Family::Zidoo};
    QMap<QString, int> m_requests;
    QMap<QString, int> m_injected;
    int m_flakyStep = 0;
    // Declared last so that its connections end first.
    QObject m_counting;
};
