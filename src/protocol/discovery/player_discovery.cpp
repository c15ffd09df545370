/*
 * Finds players on the network and adds them to the player list. A click reads the neighbour
 * table, plans three kinds of scan jobs (each neighbour alone, the local /24 network, the range in
 * Settings) and asks the view to confirm them. It then hands the jobs to a TPlayerScan, whose
 * answers come back through onAnswer by route. Each family's status check (Dune HD, Zidoo,
 * Zappiti) passes a found player to playerFound, which makes it the active entry. m_runOpen pairs
 * each started run with one "end" log line, whether the run completes, is replaced by a new click,
 * or is stopped.
 */
#include "player_discovery.h"

#include "key_value.h"
#include "log_router.h"
#include "module_trace.h"
#include "neighbour_table.h"
#include "net_helpers.h"
#include "player_entry.h"
#include "request_limits.h"
#include "settings.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kTenBlanks = u"          "_s;
const QString kCrLf = u"\r\n"_s;

// A settings bound as the confirmation writes it: its first four parts.
QString firstFourParts(const QString& bound) { return bound.split(u'.').mid(0, 4).join(u'.'); }

}  // namespace

// A given scan is reparented, so this object owns and deletes it either way; without one, it
// builds its own.
TPlayerDiscovery::TPlayerDiscovery(IDiscoveryView& view, TPlayerScan* scan, QObject* parent)
    : QObject(parent), m_view(view), m_scan(scan ? scan : new TPlayerScan(this)) {
    m_scan->setParent(this);
    connect(m_scan, &TPlayerScan::answered, this, &TPlayerDiscovery::onAnswer);
}

// Only "arp -a" is known: any other command leaves `lines` as it was.
void TPlayerDiscovery::Run_Console(const QString& command, QStringList& lines) {
    if (command == u"arp -a"_s) {
        lines << platform::neighbourTable().arpLines();
    }
}

QStringList TPlayerDiscovery::neighbourAddresses(const QStringList& consoleLines) {
    QStringList addresses;
    for (const QString& raw : consoleLines) {
        const QString line = raw.trimmed();
        if (line.contains(u"static"_s) || line.contains(u"dynamic"_s)) {
            const qsizetype blank = line.indexOf(u' ');
            addresses << (blank < 0 ? QString() : line.left(blank).trimmed());
        }
    }
    return addresses;
}

TDiscoveryPlan TPlayerDiscovery::planFor(const QStringList& neighbours, const QString& localAddress) {
    TDiscoveryPlan plan;
    plan.neighbours = neighbours;
    const QStringList local = localAddress.split(u'.');
    if (local.size() == 4) {
        const QString network = local.mid(0, 3).join(u'.');
        plan.localBegin = network + u".0"_s;
        plan.localEnd = network + u".255"_s;
    }
    plan.scanBegin = Settings.s_IP_scan_begin;
    plan.scanEnd = Settings.s_IP_scan_end;
    return plan;
}

// Each line present is padded with ten blanks on both sides. The text always ends with a line
// holding a single blank, even when no range is planned.
QString TPlayerDiscovery::confirmationText(const TDiscoveryPlan& plan) {
    QString text;
    if (!plan.neighbours.isEmpty()) {
        text += kTenBlanks + u"Scan Interface IP: ["_s + QString::number(plan.neighbours.size()) + u']' + kTenBlanks +
                kCrLf;
    }
    if (plan.hasLocal()) {
        text += kTenBlanks + u"Scan Local IP: "_s + plan.localBegin + u" ... "_s + plan.localEnd + kTenBlanks + kCrLf;
    }
    if (plan.hasSettingsRange()) {
        text += kTenBlanks + u"Scan Interval IP: "_s + firstFourParts(plan.scanBegin) + u" ... "_s +
                firstFourParts(plan.scanEnd) + kTenBlanks + kCrLf;
    }
    text += u" "_s + kCrLf;
    return text;
}

// Neighbour addresses are logged twice: first as the list, then as the count once the scan is
// confirmed.
void TPlayerDiscovery::scGPB_Available_PlayersClick() {
    const QString localAddress = Get_Local_IP();
    Set_Module(u"scGPB_Available_Players"_s, 3379);
    Add_Log(u"begin: Local IP:["_s + localAddress + u']');
    QStringList output;
    Run_Console(u"arp -a"_s, output);
    const QStringList neighbours = neighbourAddresses(output);
    Set_Line(3459);
    QString listed;
    for (const QString& address : neighbours) {
        listed += address + kCrLf;
    }
    Add_Log(u"Interface IP: ["_s + listed + u']');
    const TDiscoveryPlan plan = planFor(neighbours, localAddress);
    // Declining leaves a running scan alone, yet it still writes an "end" line and leaves player
    // mode.
    if (!m_view.confirmScan(confirmationText(plan))) {
        // A scan already running goes on.
        leavePlayerMode();
        finishRun();
        return;
    }
    // A run still walking ends here, "end" and all, before the new one begins.
    m_scan->stop();
    if (std::exchange(m_runOpen, false)) {
        leavePlayerMode();
        finishRun();
    }
    m_view.clearPlayers();
    Set_Line(3490);
    Add_Log(u"Interface IP: ["_s + QString::number(neighbours.size()) + u']');
    QList<TScanJob> jobs;
    for (const QString& address : neighbours) {
        const QStringList parts = address.split(u'.');
        // A neighbour is a job of one address, with begin equal to end and no log hook.
        jobs.append({parts, parts, {}});
    }
    if (plan.hasLocal()) {
        jobs.append({plan.localBegin.split(u'.'), plan.localEnd.split(u'.'), [plan]() {
                         Set_Module(u"scGPB_Available_Players"_s, 3502);
                         Add_Log(u"Scan Local IP: ["_s + plan.localBegin + u"]...["_s + plan.localEnd + u']');
                     }});
    }
    if (plan.hasSettingsRange()) {
        jobs.append({plan.scanBegin.split(u'.'), plan.scanEnd.split(u'.'), [plan]() {
                         Set_Module(u"scGPB_Available_Players"_s, 3507);
                         Add_Log(u"Scan Interval IP: ["_s + plan.scanBegin + u"]...["_s + plan.scanEnd + u']');
                     }});
    }
    // What follows the loops of the click runs once every probe is started.
    m_runOpen = true;
    m_scan->start(std::move(jobs), [this]() {
        m_runOpen = false;
        leavePlayerMode();
        finishRun();
    });
}

void TPlayerDiscovery::leavePlayerMode() {
    // Only pad tag 1 is changed, so calling this when the pad is already in another mode does
    // nothing.
    if (m_view.padSwitchTag() == 1) {
        m_view.setPadSwitchTag(0);
        m_view.Refresh_Swith();
    }
}

void TPlayerDiscovery::finishRun() {
    Set_Module(u"scGPB_Available_Players"_s, 3529);
    Add_Log(u"end"_s);
}

void TPlayerDiscovery::stop() {
    m_scan->stop();
    // The run ends with its "end" line; the pad keeps its mode, which the
    // closing window saves as it is.
    if (std::exchange(m_runOpen, false)) {
        finishRun();
    }
}

void TPlayerDiscovery::onAnswer(int route, const QString& host, const QString& text) {
    // The three routes are the discovery probes; any other route, including the general answers of
    // route 0, is dropped.
    switch (route) {
        case rrDuneStatus:
            DuneStatus(host, text);
            break;
        case rrZidooStatus:
            ZidooStatus(host, text);
            break;
        case rrZappitiStatus:
            ZippitiStatus(host, text);
            break;
        default:
            break;
    }
}

void TPlayerDiscovery::DuneStatus(const QString& s_pHost, const QString& s_pText) {
    // An answer counts as a Dune HD only when it carries a non-empty protocol_version.
    if (s_pText.isEmpty() || Get_Param(s_pText, u"protocol_version"_s, 0).isEmpty()) {
        return;
    }
    playerFound(u"DuneStatus"_s, u"Dune"_s, Get_Param(s_pText, u"product_name"_s, 0), s_pHost);
}

void TPlayerDiscovery::ZidooStatus(const QString& s_pHost, const QString& s_pText) {
    if (s_pText.isEmpty() || Get_Param(s_pText, u"firmware"_s, 1).isEmpty()) {
        return;
    }
    playerFound(u"ZidooStatus"_s, u"Zidoo"_s, Get_Param(s_pText, u"model"_s, 11), s_pHost);
}

void TPlayerDiscovery::ZippitiStatus(const QString& s_pHost, const QString& s_pText) {
    // A Zappiti reports no name here, so its entry gets an empty reported name.
    if (s_pText.isEmpty() || Get_Param(s_pText, u"response_type"_s, 51) != u"remote"_s) {
        return;
    }
    playerFound(u"ZippitiStatus"_s, u"Zappiti"_s, QString(), s_pHost);
}

void TPlayerDiscovery::playerFound(const QString& module, const QString& family, const QString& reportedName,
                                   const QString& s_pHost) {
    QString address = s_pHost;
    address.remove(u"http://"_s);
    // An empty address leaves the active player as it was. The status line below is logged in both
    // cases, naming whatever entry is active then.
    if (!address.isEmpty()) {
        // The entry is built from what the device says about itself, so the
        // name is cleaned: the entry must stay one entry, addressed where the
        // device answered.
        Settings.s_ActivePlayer = Found_Player_Entry(family, reportedName, address);
        m_view.Add_Player();
        m_view.Change_Players(0);
    }
    Set_Module(module, 0);
    Add_Log(u"Status: ["_s + Settings.s_ActivePlayer + u']');
}
