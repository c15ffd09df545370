#include "player_scan.h"

#include "file_limit.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "request_limits.h"
#include "settings.h"
#include "url_codec.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How long one turn of the walk may hold the event loop.
constexpr qint64 kTurnNs = 1'000'000;
constexpr int kProbesPerAddress = 4;

}  // namespace

QList<TProbeTarget> probesOf(const QString& address) {
    return {{address, 80, u"/cgi-bin/do?cmd=status"_s, rrDuneStatus},
            {address, 11080, u"/cgi-bin/do?cmd=status"_s, rrDuneStatus},
            {address, 9529, u"/ZidooControlCenter/getModel"_s, rrZidooStatus},
            {address, 8080, u"/remoteCmd?command="_s, rrZappitiStatus}};
}

TPlayerScan::TPlayerScan(QObject* parent)
    : QObject(parent), m_engine([this](const TProbeEngine::Result& result) {
          probeEnded(result.id, result.success, result.success ? answerText(result.body) : QString());
      }) {
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &TPlayerScan::walk);
}

TPlayerScan::~TPlayerScan() { m_engine.join(); }

void TPlayerScan::start(QList<TScanJob> jobs, std::function<void()> afterLoops) {
    stop();
    ++m_run;
    // The limit is raised as far as the system lets it go towards what the
    // ceiling needs; the bound is what it leaves the scan.
    m_maxInFlight = discoveryProbeBound(platform::raiseOpenFileLimit(discoveryFilesWanted()));
    m_peakInFlight = 0;
    m_jobs = std::move(jobs);
    m_afterLoops = std::move(afterLoops);
    m_active = true;
    m_loopsDone = false;
    m_inJob = false;
    schedule();
}

void TPlayerScan::stop() {
    ++m_run;
    m_turn.stop();
    m_jobs.clear();
    m_afterLoops = {};
    m_cursor = TAddressCursor();
    m_inJob = false;
    m_active = false;
    abortProbes();
    m_inFlight.clear();
}

void TPlayerScan::schedule() {
    if (!m_active) {
        return;
    }
    if (m_walking) {
        m_turnWanted = true;  // the running turn asks for the next one when it ends
        return;
    }
    if (!m_turn.isActive()) {
        m_turn.start();
    }
}

template <typename Call>
bool TPlayerScan::callOut(Call&& call) {
    const quint64 run = m_run;
    call();
    return m_run == run;
}

void TPlayerScan::walk() {
    if (m_walking) {
        m_turnWanted = true;
        return;
    }
    m_walking = true;
    m_turnWanted = false;
    // Also when a call out throws: the exception goes on to the application's
    // log, and the scan must not stay stuck in a turn that has ended.
    const auto turnEnded = qScopeGuard([this] {
        m_walking = false;
        if (std::exchange(m_turnWanted, false)) {
            schedule();
        }
    });
    walkTurn();
}

void TPlayerScan::walkTurn() {
    QElapsedTimer turn;
    turn.start();
    while (m_active && !m_loopsDone) {
        // The window is closing: no further probe.
        if (Settings.n_Main_Close == 1) {
            stop();
            return;
        }
        if (m_inJob && !m_cursor.atEnd()) {
            if (m_inFlight.size() + kProbesPerAddress > m_maxInFlight) {
                return;  // the next probe to end makes room and schedules a turn
            }
            if (turn.nsecsElapsed() >= kTurnNs) {
                schedule();
                return;
            }
            if (!get_APort(m_cursor.next())) {
                return;
            }
            continue;
        }
        if (m_inJob) {
            if (!endJob()) {
                return;
            }
            continue;
        }
        if (!m_jobs.isEmpty()) {
            if (!beginJob(m_jobs.takeFirst())) {
                return;
            }
            continue;
        }
        m_loopsDone = true;
        if (auto afterLoops = std::exchange(m_afterLoops, {}); afterLoops && !callOut(afterLoops)) {
            return;
        }
    }
    if (m_active && m_loopsDone && m_inFlight.isEmpty()) {
        m_active = false;
        Q_EMIT idle();
    }
}

// The start of one range: its cursor first, then its caller's lines and the
// range's own.
bool TPlayerScan::beginJob(const TScanJob& job) {
    const QString beginText = job.begin.join(u'.');
    const QString endText = job.end.join(u'.');
    QString error;
    try {
        m_cursor = TAddressCursor(octetsOf(job.begin), octetsOf(job.end));
        m_inJob = true;
    } catch (const EScanBound& e) {
        // The range is skipped; the next one goes on.
        error = QString::fromStdString(e.what());
    }
    if (job.before && !callOut(job.before)) {
        return false;
    }
    if (!callOut([] { Set_Module(u"get_APlayers"_s, 540); })) {
        return false;
    }
    if (!m_inJob) {
        return callOut([&error] {
            const int line = Module_Trace().n_Line;
            Set_Module(u"get_APlayers"_s, 0);
            Add_Log(u"Error: [579] ["_s + QString::number(line) + u"] ["_s + error + u']');
        });
    }
    return callOut([&beginText, &endText] {
        Set_Line(557);
        Add_Log(u"Scan IP: ["_s + beginText + u"..."_s + endText + u']');
    });
}

bool TPlayerScan::endJob() {
    m_inJob = false;
    return callOut([] { Set_Module(u"get_APlayers"_s, 599); }) && callOut([] { Add_Log(u"end"_s); });
}

bool TPlayerScan::get_APort(const QString& address) {
    if (!callOut([] { Set_Module(u"get_APort"_s, 619); })) {
        return false;
    }
    for (const TProbeTarget& target : probesOf(address)) {
        const quint64 id = ++m_nextId;
        m_inFlight.insert(id, target);
        m_peakInFlight = std::max(m_peakInFlight, static_cast<int>(m_inFlight.size()));
        // Each request begins with a clean error code, as every request does.
        Main_Settings.s_Error_HTTP.clear();
        startProbe(id, target);
    }
    return true;
}

void TPlayerScan::startProbe(quint64 id, const TProbeTarget& target) {
    const TRequestLimits& limits = requestLimits();
    TProbeEngine::Request request;
    request.id = id;
    request.ipv4 = QHostAddress(target.address).toIPv4Address();
    request.port = target.port;
    request.bytes = TProbeEngine::requestFor(target.host().toLatin1(), target.path.toLatin1());
    request.timeoutMs = limits.probeTimeoutMs;
    request.maxHeadBytes = limits.maxAnswerHeadBytes;
    request.maxBodyBytes = limits.maxProbeAnswerBytes;
    m_engine.submit(std::move(request));
}

void TPlayerScan::abortProbes() { m_engine.stop(); }

void TPlayerScan::probeEnded(quint64 id, bool success, const QString& text) {
    const auto it = m_inFlight.constFind(id);
    if (it == m_inFlight.constEnd()) {
        return;  // dropped by stop()
    }
    const TProbeTarget target = it.value();
    m_inFlight.erase(it);
    if (success) {
        Q_EMIT answered(target.route, u"http://"_s + target.host(), text);
    } else {
        // No answer, an error status or a refused connection: silent.
        Main_Settings.s_Error_HTTP = u"5010"_s;
    }
    if (m_active) {
        schedule();
    }
}
