#include "transport.h"

#include "answer_handler.h"
#include "errors.h"
#include "helpers.h"
#include "http_exchange.h"
#include "key_value.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "request_limits.h"
#include "url_codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString failureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return Exception_Message(e);
    } catch (...) {
        return u"Unknown exception"_s;
    }
}

// One request of ThSend or Send_Get, from its queueing to its end.
class TRequestJob final : public QObject {
public:
    TReplyRoute nSend_Par = rrLoadMemo;
    QString sHost;               // "http://" + address
    QString sUrl;                // request path; for route 10 the body text before encoding
    QString sUrl_All;            // the whole URL requested
    QString sTextMemo;           // the answer text of a GET
    TRequestMethod n_ThMetod = rmGet;
    AnswerHandlerRef handler;
    int timeoutMs = 0;  // 0: the route's
    TSupersede supersede = TSupersede::Never;
    QUrl url;
    THttpExchange* exchange = nullptr;
    // Send_Get's own: a deadline from its call, and where its end goes
    // (the failure, empty on success, and the answer's body).
    std::optional<QDeadlineTimer> deadline;
    std::function<void(const QString&, const QByteArray&)> onEnded;
    QTimer* waitTimer = nullptr;  // while it waits for its turn
    bool started = false;
    // Sent to the player that was active before a switch.
    bool retired = false;
    TOnWire onWire;  // told once, when it is on the wire or will never be

    bool isProbe() const { return nSend_Par >= rrDuneStatus && nSend_Par <= rrZappitiStatus; }

    // The request has left, or ended without leaving; at most once.
    void reportOnWire() {
        if (onWire) {
            std::exchange(onWire, {})();
        }
    }

    // Hands the answer to the handler of its route, while the handler lives.
    void Deliver() {
        const std::shared_ptr<IAnswerHandler> handler = this->handler.lock();
        if (handler == nullptr) {
            return;
        }
        try {
            switch (nSend_Par) {
                case rrLoadMemo:
                    handler->LoadMemo(sHost, sUrl, sTextMemo);
                    break;
                case rrDuneStatus:
                    handler->DuneStatus(sHost, sTextMemo);
                    break;
                case rrZidooStatus:
                    handler->ZidooStatus(sHost, sTextMemo);
                    break;
                case rrZappitiStatus:
                    handler->ZippitiStatus(sHost, sTextMemo);
                    break;
                default:
                    break;
            }
        } catch (...) {
            if (nSend_Par == rrLoadMemo) {
                Add_Log(u"Error: [5065] ["_s + failureMessage(std::current_exception()) + u']');
            }
        }
    }

    // Tells the handler of a general request that it got no usable answer.
    void Deliver_No_Answer() {
        const std::shared_ptr<IAnswerHandler> handler = this->handler.lock();
        if (handler != nullptr && nSend_Par == rrLoadMemo) {
            handler->noAnswer(sHost, sUrl);
        }
    }

    static void Log_Error(const QString& text) { Add_Log(Trim_Controls(text)); }
};

// Keeps the requests. Those to one peer (commands, polls, pushes) leave in
// the order given: each starts once the one before it is on the wire, not
// once it is answered, so that an answer held back holds back nothing else.
// A peer has at most maxInFlightPerPlayer requests on the wire; the rest wait,
// each no longer than its own time-out. Each peer has a lane of its own, so
// no peer waits for another; discovery probes have a queue of their own with
// a bound on those in flight, so that a scan never holds back a key press.
class TRequestTransport final : public QObject {
public:
    explicit TRequestTransport(QObject* parent) : QObject(parent) {}

    ~TRequestTransport() override {
        qDeleteAll(m_running);
        for (const PeerLane& lane : std::as_const(m_peers)) {
            qDeleteAll(lane.waiting);
        }
        qDeleteAll(m_probes);
    }

    static TRequestTransport* instance() {
        static QPointer<TRequestTransport> transport;
        if (transport.isNull() && QCoreApplication::instance() != nullptr) {
            transport = new TRequestTransport(QCoreApplication::instance());
        }
        return transport.data();
    }

    void enqueue(TRequestJob* job) {
        if (job->isProbe()) {
            m_probes.push_back(job);
            startProbes();
            return;
        }
        const QString peer = job->sHost;
        PeerLane& lane = m_peers[peer];
        if (job->supersede != TSupersede::Never) {
            const auto older = std::find_if(lane.waiting.begin(), lane.waiting.end(),
                                            [job](const TRequestJob* w) { return w->supersede == job->supersede; });
            if (older != lane.waiting.end()) {
                TRequestJob* replaced = *older;
                lane.waiting.erase(older);
                replaced->reportOnWire();
                if (replaced->onEnded) {
                    replaced->onEnded(u"Replaced by a newer request"_s, {});
                }
                delete replaced;  // never sent, so nothing to hand over
            }
        }
        lane.waiting.push_back(job);
        const qsizetype bound = std::max(1, requestLimits().maxWaitingPerPlayer);
        std::vector<TRequestJob*> overflow;
        while (qsizetype(lane.waiting.size()) > bound) {
            overflow.push_back(lane.waiting.front());
            lane.waiting.pop_front();
        }
        startNext(peer);
        if (!job->started) {
            armWait(job);
        }
        for (TRequestJob* dropped : overflow) {
            fail(dropped, u"Not sent: more than "_s + QString::number(bound) + u" requests wait for this player"_s);
        }
    }

    // After a switch of the active player: general requests to every other
    // player that have not left are dropped, and those on the wire no longer
    // speak for the player's error code.
    void dropOtherPlayers(const QString& keptHost) {
        for (TRequestJob* job : std::as_const(m_running)) {
            if (job->nSend_Par == rrLoadMemo && job->sHost != keptHost) {
                job->retired = true;
            }
        }
        std::vector<TRequestJob*> dropped;
        for (auto lane = m_peers.begin(); lane != m_peers.end();) {
            if (lane.key() != keptHost) {
                auto& waiting = lane->waiting;
                for (auto it = waiting.begin(); it != waiting.end();) {
                    if ((*it)->nSend_Par == rrLoadMemo) {
                        dropped.push_back(*it);
                        it = waiting.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (lane->waiting.empty() && lane->inFlight == 0) {
                lane = m_peers.erase(lane);
            } else {
                ++lane;
            }
        }
        for (TRequestJob* job : dropped) {
            job->reportOnWire();
            const QString reason = u"another player was chosen"_s;
            if (job->onEnded) {
                job->onEnded(u"Not sent: "_s + reason, {});
            } else {
                Add_Log(u"Not sent: ["_s + job->sUrl_All + u"] ["_s + reason + u']');
            }
            delete job;
        }
    }

    int pending() const {
        qsizetype count = m_running.size() + qsizetype(m_probes.size());
        for (const PeerLane& lane : m_peers) {
            count += qsizetype(lane.waiting.size());
        }
        return int(count);
    }

private:
    struct PeerLane {
        std::deque<TRequestJob*> waiting;
        int inFlight = 0;                // started and not yet ended
        TRequestJob* leaving = nullptr;  // started, not yet wholly on the wire
    };

    static QString noAnswerWithin(int timeoutMs) {
        return u"No complete answer within "_s + QString::number(timeoutMs) + u" ms"_s;
    }

    int timeoutOf(const TRequestJob* job) const {
        return job->timeoutMs > 0 ? job->timeoutMs : timeoutForRoute(job->nSend_Par);
    }

    // A request that waits for its turn waits no longer than its own
    // time-out from the call (Send_Get: its deadline): never sent late.
    void armWait(TRequestJob* job) {
        const QDeadlineTimer until = job->deadline ? *job->deadline : QDeadlineTimer(timeoutOf(job), Qt::PreciseTimer);
        job->waitTimer = new QTimer(job);
        job->waitTimer->setSingleShot(true);
        job->waitTimer->setTimerType(Qt::PreciseTimer);
        connect(job->waitTimer, &QTimer::timeout, this, [this, job]() { expireWaiting(job); });
        job->waitTimer->start(int(std::min<qint64>(until.remainingTime(), std::numeric_limits<int>::max())));
    }

    void expireWaiting(TRequestJob* job) {
        const auto lane = m_peers.find(job->sHost);
        if (lane == m_peers.end()) {
            return;
        }
        const auto waiting = std::find(lane->waiting.begin(), lane->waiting.end(), job);
        if (waiting == lane->waiting.end()) {
            return;
        }
        lane->waiting.erase(waiting);
        if (lane->waiting.empty() && lane->inFlight == 0) {
            m_peers.erase(lane);
        }
        if (job->onEnded) {
            fail(job, noAnswerWithin(timeoutOf(job)));
        } else {
            fail(job, u"Not sent within "_s + QString::number(timeoutOf(job)) + u" ms: "_s +
                          QString::number(requestLimits().maxInFlightPerPlayer) +
                          u" requests to this player still unanswered"_s);
        }
    }

    // A request that never went on the wire ends as a failed one.
    void fail(TRequestJob* job, const QString& failure) {
        job->reportOnWire();
        if (job->onEnded) {
            job->onEnded(failure, {});
        } else {
            handOver(job, failure);
        }
        job->deleteLater();  // its wait timer may be what called
    }

    void startNext(const QString& peer) {
        const auto lane = m_peers.find(peer);
        if (lane == m_peers.end()) {
            return;
        }
        if (!lane->waiting.empty() && lane->leaving == nullptr &&
            lane->inFlight < std::max(1, requestLimits().maxInFlightPerPlayer)) {
            TRequestJob* job = lane->waiting.front();
            lane->waiting.pop_front();
            ++lane->inFlight;
            lane->leaving = job;
            start(job);
        }
        if (lane->waiting.empty() && lane->inFlight == 0) {
            m_peers.erase(lane);
        }
    }

    // The request before is on the wire: the next one may leave.
    void sent(TRequestJob* job) {
        const auto lane = m_peers.find(job->sHost);
        if (lane != m_peers.end() && lane->leaving == job) {
            lane->leaving = nullptr;
            startNext(job->sHost);
        }
    }

    void startProbes() {
        const int bound = std::max(1, requestLimits().maxProbesInFlight);
        while (!m_probes.empty() && m_probesInFlight < bound) {
            TRequestJob* job = m_probes.front();
            m_probes.pop_front();
            ++m_probesInFlight;
            start(job);
        }
    }

    void start(TRequestJob* job) {
        job->started = true;
        if (job->waitTimer != nullptr) {
            job->waitTimer->stop();
        }
        m_running.insert(job);
        const bool synchronous = job->onEnded != nullptr;
        // The activity icon speaks of the player: the status push (route 10)
        // neither clears nor sets its error code.
        if (job->nSend_Par != rrNone && !synchronous) {
            Main_Settings.s_Error_HTTP.clear();
        }
        if (job->n_ThMetod != rmGet && job->n_ThMetod != rmPost) {
            // Sends nothing, but still hands over after the caller has returned.
            QMetaObject::invokeMethod(
                this, [this, job]() { complete(job); }, Qt::QueuedConnection);
            return;
        }
        QByteArray body;
        if (job->n_ThMetod == rmPost) {
            Set_Line(293);
            body = Url_Encode(job->sUrl).toLatin1();
            Set_Line(318);
        } else if (!synchronous) {
            Set_Line(224);
        }
        job->exchange = new THttpExchange(job->url, job->n_ThMetod, body, timeoutOf(job), job);
        connect(job->exchange, &THttpExchange::sent, this, [this, job]() {
            if (!job->isProbe()) {
                sent(job);
            }
            job->reportOnWire();
        });
        connect(job->exchange, &THttpExchange::finished, this, [this, job]() { complete(job); });
        if (job->deadline) {
            job->exchange->startBy(*job->deadline);
        } else {
            job->exchange->start();
        }
    }

    void complete(TRequestJob* job) {
        job->reportOnWire();  // one that sends nothing has not been told yet
        m_running.remove(job);
        // The peer has answered or given up: a waiting request may go while
        // this answer is handled, which may itself send or wait.
        if (job->isProbe()) {
            --m_probesInFlight;
            startProbes();
        } else if (const auto lane = m_peers.find(job->sHost); lane != m_peers.end()) {
            --lane->inFlight;
            if (lane->leaving == job) {
                lane->leaving = nullptr;
            }
            startNext(job->sHost);
        }
        const QString failure = job->exchange != nullptr ? job->exchange->failure() : QString();
        if (job->onEnded) {
            job->onEnded(failure, job->exchange != nullptr ? job->exchange->answer() : QByteArray());
        } else {
            handOver(job, failure);
        }
        job->deleteLater();
    }

    // What ThSend's request leaves when it ends: the error code, the log
    // line of a failure, the answer to its handler. A request to a player
    // that is no longer the active one leaves the error code alone.
    static void handOver(TRequestJob* job, const QString& failure) {
        const bool speaksForPlayer = job->nSend_Par != rrNone && !job->retired;
        bool deliver = true;
        if (job->n_ThMetod == rmPost) {
            if (!failure.isEmpty()) {
                if (speaksForPlayer) {
                    Main_Settings.s_Error_HTTP = u"5008"_s;
                }
                TRequestJob::Log_Error(u"Error: [5008] ["_s + job->sUrl_All + u"] ["_s + failure + u']');
            }
            Set_Line(335);
        } else if (job->n_ThMetod == rmGet) {
            if (failure.isEmpty()) {
                Set_Line(228);
                job->sTextMemo = answerText(job->exchange->answer());
            } else {
                if (speaksForPlayer) {
                    Main_Settings.s_Error_HTTP = u"5010"_s;
                }
                if (job->nSend_Par == rrLoadMemo || job->nSend_Par == rrNone) {
                    TRequestJob::Log_Error(u"Error: [5010] ["_s + job->sUrl_All + u"] ["_s + failure + u']');
                }
                job->Deliver_No_Answer();
                deliver = false;
            }
        }
        if (deliver) {
            Set_Line(339);
            job->Deliver();
        }
    }

    QSet<TRequestJob*> m_running;
    QHash<QString, PeerLane> m_peers;
    std::deque<TRequestJob*> m_probes;
    int m_probesInFlight = 0;
};

// The job of a request, its URL checked; throws when it cannot go on the wire.
TRequestJob* makeJob(const QString& sHost, const QString& sPath, const QString& sPayload, TReplyRoute nSend_Par,
                     TRequestMethod n_ThMetod) {
    const bool isPush = nSend_Par == rrNone;
    auto job = std::make_unique<TRequestJob>();
    job->url = requestUrl(sHost, sPath, isPush ? QString() : sPayload);
    job->nSend_Par = nSend_Par;
    job->sHost = sHost;
    job->sUrl = isPush ? sPayload : sPath;
    job->n_ThMetod = n_ThMetod;
    return job.release();
}

TRequestTransport& transport() {
    TRequestTransport* transport = TRequestTransport::instance();
    if (transport == nullptr) {
        throw EHttpRequestError(u"No event loop to run the request"_s);
    }
    return *transport;
}

}  // namespace

void ThSend(const QString& sAddress, const QString& sPath, const QString& sPayload, TReplyRoute nSend_Par,
            TRequestMethod n_ThMetod, int nLog, const AnswerHandlerRef& handler, int timeoutMs, TSupersede supersede,
            TOnWire onWire) {
    if (nLog == 1) {
        Set_Module(u"ThSend"_s, 93);
    }
    // What never goes on the wire is told so after the caller has returned.
    const auto toldLater = [&onWire]() {
        TRequestTransport* requests = TRequestTransport::instance();
        if (onWire && requests != nullptr) {
            QMetaObject::invokeMethod(requests, std::move(onWire), Qt::QueuedConnection);
        }
    };
    if (sAddress.isEmpty()) {
        toldLater();
        return;
    }
    const QString sHost = u"http://"_s + sAddress;
    const bool isPush = nSend_Par == rrNone;
    const QString sUrl_All = isPush ? QString(sHost + sPath) : QString(sHost + sPath + Url_Encode(sPayload));
    if (nLog == 1) {
        Set_Module(u"ThSend"_s, 122);
        Add_Log(u"Url: ["_s + sUrl_All + u']');
    }
    try {
        TRequestTransport& requests = transport();
        TRequestJob* job = makeJob(sHost, sPath, sPayload, nSend_Par, n_ThMetod);
        job->sUrl_All = sUrl_All;
        job->handler = handler;
        job->timeoutMs = timeoutMs;
        // A push tells the state of the moment: a newer one makes one that waits needless.
        job->supersede = isPush ? TSupersede::StatusPush : supersede;
        job->onWire = std::move(onWire);
        requests.enqueue(job);
    } catch (...) {
        toldLater();
        if (nSend_Par == rrLoadMemo) {
            TRequestJob::Log_Error(u"Error: [5005] ["_s + sHost + sPath + sPayload + u"] ["_s +
                                   failureMessage(std::current_exception()) + u']');
            // A request that cannot be sent is a failed one to the user: the
            // icon blinks and the handler hears of it, after the caller returned.
            Main_Settings.s_Error_HTTP = u"5005"_s;
            if (TRequestTransport* requests = TRequestTransport::instance()) {
                QMetaObject::invokeMethod(
                    requests,
                    [handler, sHost, sPath]() {
                        if (const std::shared_ptr<IAnswerHandler> taker = handler.lock()) {
                            taker->noAnswer(sHost, sPath);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
    }
}

void dropRequestsToOtherPlayers(const QString& sAddress) {
    if (TRequestTransport* requests = TRequestTransport::instance()) {
        requests->dropOtherPlayers(u"http://"_s + sAddress);
    }
}

void Send_Get(const QString& sAddress, const QString& sPath, const QString& sPayload, const AnswerHandlerRef& handler,
              int timeoutMs) {
    Set_Module(u"Send_Get"_s, 412);
    if (sAddress.isEmpty()) {
        return;
    }
    const QString sHost = u"http://"_s + sAddress;
    const QString sUrl_All = sHost + sPath + Url_Encode(sPayload);
    Main_Settings.s_Error_HTTP.clear();
    bool answered = false;
    try {
        Set_Line(418);
        TRequestTransport& requests = transport();
        TRequestJob* job = makeJob(sHost, sPath, sPayload, rrLoadMemo, rmGet);
        job->sUrl_All = sUrl_All;
        job->timeoutMs = timeoutMs > 0 ? timeoutMs : requestLimits().commandTimeoutMs;
        job->deadline = QDeadlineTimer(job->timeoutMs, Qt::PreciseTimer);
        // The request leaves once those given before to the same player are
        // on the wire; its deadline counts from here all the same.
        QEventLoop loop;
        std::optional<std::pair<QString, QByteArray>> outcome;
        job->onEnded = [&loop, &outcome](const QString& failure, const QByteArray& answer) {
            outcome.emplace(failure, answer);
            loop.quit();
        };
        QPointer<TRequestJob> waiting(job);
        requests.enqueue(job);
        if (!outcome) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!outcome) {  // the application is ending and ended the loop
            if (!waiting.isNull()) {
                waiting->onEnded = [](const QString&, const QByteArray&) {};
            }
            throw EHttpRequestError(u"The request was abandoned"_s);
        }
        if (!outcome->first.isEmpty()) {
            throw EHttpRequestError(outcome->first);
        }
        answered = true;
        if (const std::shared_ptr<IAnswerHandler> taker = handler.lock()) {
            Set_Line(432);
            taker->LoadMemo(sHost, sPath, answerText(outcome->second));
        }
    } catch (const std::exception& e) {
        Main_Settings.s_Error_HTTP = u"5011"_s;
        Add_Log(u"Error: [5011] ["_s + Exception_Message(e) + u']');
        Add_Log(Exception_Text(e, sUrl_All));
    } catch (...) {
        Main_Settings.s_Error_HTTP = u"5011"_s;
        Add_Log(u"Error: [5011] [Unknown exception]"_s);
    }
    const std::shared_ptr<IAnswerHandler> taker = handler.lock();
    if (!answered && taker != nullptr) {
        taker->noAnswer(sHost, sPath);
    }
}

int pendingRequestCount() {
    const TRequestTransport* transport = TRequestTransport::instance();
    return transport == nullptr ? 0 : transport->pending();
}
