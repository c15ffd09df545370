#pragma once

#include <QObject>
#include <QString>

class CompanionCheck;
class QTimer;
struct TSettings;
struct T_Main_Settings;

// The companion program that hears the status push runs when a process's
// executable is named "DADID.exe" or "DADID", letter case ignored. One look
// at the process table; it may take a while on a busy computer.
bool Is_Companion_Running();

// The push body: the elements action "STATUS_QARN", path, player,
// player_state, type_player, volume and style, in this order, as tag
// elements without separators. Texts stay Unicode; the transport sends them
// URL-encoded as UTF-8.
QString Status_Push_Body(const TSettings& settings, const T_Main_Settings& state);

// Tells the companion program the active player's state: 50 ms after the
// last handled answer (a burst of answers gives one push), while the
// companion runs, one POST of the push body to port 3220 of the local
// address. The answer is dropped; a failure is logged and left at that.
// Whether the companion runs is known from a recent look at the process
// table, or from one taken off the main thread that the push then waits for.
class TStatusPush final : public QObject {
    Q_OBJECT

public:
    explicit TStatusPush(QObject* parent = nullptr);

    // After every answer the answer handler handled to the end.
    void restart();
    // Also drops a push that waits to learn whether the companion runs.
    void stop();
    QTimer* timer() const { return T_Responce; }

    // The timer's work.
    void T_ResponceTimer();

private:
    void send();

    QTimer* T_Responce;
    CompanionCheck* m_companion;
};
