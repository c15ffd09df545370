#pragma once

#include "player_scan.h"

#include <QObject>
#include <QString>
#include <QStringList>

// What discovery does to the window: the player list, the number pad's mode
// and the confirmation. The main window's side implements it.
class IDiscoveryView {
public:
    virtual ~IDiscoveryView() = default;
    // Asks the user; true for Yes, anything else counts as No.
    virtual bool confirmScan(const QString& text) = 0;
    // Empties the player list; the active player stays as it is.
    virtual void clearPlayers() = 0;
    // Adds Settings.s_ActivePlayer to the list unless it is there.
    virtual void Add_Player() = 0;
    virtual void Change_Players(int index) = 0;
    // The number pad's mode switch: its Tag (0 digits, else players) and the repaint.
    virtual int padSwitchTag() const = 0;
    virtual void setPadSwitchTag(int tag) = 0;
    virtual void Refresh_Swith() = 0;
};

// The candidate ranges of a run, as the confirmation shows them.
struct TDiscoveryPlan {
    QStringList neighbours;  // from the neighbour table, in its order, duplicates kept
    QString localBegin;      // empty without a local address
    QString localEnd;
    QString scanBegin;  // the settings range; used only when both are set
    QString scanEnd;

    bool hasLocal() const { return !localBegin.isEmpty(); }
    bool hasSettingsRange() const { return !scanBegin.isEmpty() && !scanEnd.isEmpty(); }
};

// Finding the players on the network: the run that the "+" button starts,
// and the three handlers that tell a player from its probe's answer.
class TPlayerDiscovery final : public QObject {
    Q_OBJECT

public:
    // Takes `scan` (a stand-in in tests) or makes the real one.
    explicit TPlayerDiscovery(IDiscoveryView& view, TPlayerScan* scan = nullptr, QObject* parent = nullptr);

    // The whole run: read the neighbour table, ask, empty the list, scan.
    // A click while a scan runs asks again: Yes starts the run afresh, No
    // lets the running scan go on.
    void scGPB_Available_PlayersClick();
    // The window closes: the scan ends at once, probes in flight included.
    void stop();
    bool isScanning() const { return m_scan->isActive(); }
    TPlayerScan& scan() { return *m_scan; }

    // Appends the output lines of a console command. The one command the
    // program runs is "arp -a", answered by the neighbour-table service.
    static void Run_Console(const QString& command, QStringList& lines);
    // The addresses of the "static" and "dynamic" lines, in order.
    static QStringList neighbourAddresses(const QStringList& consoleLines);
    static QString confirmationText(const TDiscoveryPlan& plan);
    // The plan for this computer's local address and the settings range.
    static TDiscoveryPlan planFor(const QStringList& neighbours, const QString& localAddress);

    // Answers of the probes (route 1, 2 and 3), on the main thread.
    void DuneStatus(const QString& s_pHost, const QString& s_pText);
    void ZidooStatus(const QString& s_pHost, const QString& s_pText);
    void ZippitiStatus(const QString& s_pHost, const QString& s_pText);

private:
    void onAnswer(int route, const QString& host, const QString& text);
    // `reportedName` is what the player said about itself (empty for Zappiti).
    void playerFound(const QString& module, const QString& family, const QString& reportedName,
                     const QString& s_pHost);
    void leavePlayerMode();
    void finishRun();

    IDiscoveryView& m_view;
    TPlayerScan* m_scan;
    bool m_runOpen = false;  // a run's walk is not over yet: its "end" is still to come
};
