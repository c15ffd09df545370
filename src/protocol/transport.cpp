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
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QSet>

#include <deque>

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

// One request of ThSend, from its queueing to the delivery of its answer.
class TRequestJob final : public QObject {
public:
    int nSend_Par = rrLoadMemo;  // reply route
    QString sHost;               // "http://" + address
    QString sUrl;                // request path; for route 10 the body text before encoding
    QString sUrl_All;            // the whole URL requested
    QString sTextMemo;           // the answer text of a GET
    int n_ThMetod = rmGet;
    AnswerHandlerRef handler;
    int timeoutMs = 0;  // 0: the route's
    QUrl url;
    THttpExchange* exchange = nullptr;

    bool isProbe() const { return nSend_Par >= rrDuneStatus && nSend_Par <= rrZappitiStatus; }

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

// Keeps the requests of ThSend: commands and pushes in one queue, discovery
// probes in another, each with its own bound on requests in flight, so that a
// scan never holds back a key press.
class TRequestTransport final : public QObject {
public:
    explicit TRequestTransport(QObject* parent) : QObject(parent) { m_manager.setProxy(QNetworkProxy::NoProxy); }

    ~TRequestTransport() override {
        // Jobs go before the manager, whose replies their exchanges still hold.
        qDeleteAll(m_running);
        for (Lane* lane : {&m_commands, &m_probes}) {
            qDeleteAll(lane->waiting);
        }
    }

    static TRequestTransport* instance() {
        static QPointer<TRequestTransport> transport;
        if (transport.isNull() && QCoreApplication::instance() != nullptr) {
            transport = new TRequestTransport(QCoreApplication::instance());
        }
        return transport.data();
    }

    QNetworkAccessManager& manager() { return m_manager; }

    void enqueue(TRequestJob* job) {
        laneOf(job).waiting.push_back(job);
        startWaiting();
    }

    int pending() const {
        return int(m_commands.waiting.size() + m_probes.waiting.size()) + m_commands.inFlight + m_probes.inFlight;
    }

private:
    struct Lane {
        std::deque<TRequestJob*> waiting;
        int inFlight = 0;
    };

    Lane& laneOf(const TRequestJob* job) { return job->isProbe() ? m_probes : m_commands; }

    void startWaiting() {
        const TRequestLimits& limits = requestLimits();
        for (Lane* lane : {&m_commands, &m_probes}) {
            const int bound = std::max(1, lane == &m_probes ? limits.maxProbesInFlight : limits.maxCommandsInFlight);
            while (!lane->waiting.empty() && lane->inFlight < bound) {
                TRequestJob* job = lane->waiting.front();
                lane->waiting.pop_front();
                ++lane->inFlight;
                start(job);
            }
        }
    }

    void start(TRequestJob* job) {
        m_running.insert(job);
        // The activity icon speaks of the player: the status push (route 10)
        // neither clears nor sets its error code.
        if (job->nSend_Par != rrNone) {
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
        } else {
            Set_Line(224);
        }
        job->exchange = new THttpExchange(m_manager, job->url, job->n_ThMetod, body,
                                          job->timeoutMs > 0 ? job->timeoutMs : timeoutForRoute(job->nSend_Par), job);
        connect(job->exchange, &THttpExchange::finished, this, [this, job]() { complete(job); });
        job->exchange->start();
    }

    void complete(TRequestJob* job) {
        const QString failure = job->exchange != nullptr ? job->exchange->failure() : QString();
        bool deliver = true;
        if (job->n_ThMetod == rmPost) {
            if (!failure.isEmpty()) {
                if (job->nSend_Par != rrNone) {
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
                if (job->nSend_Par != rrNone) {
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
        --laneOf(job).inFlight;
        m_running.remove(job);
        job->deleteLater();
        startWaiting();
    }

    QNetworkAccessManager m_manager;
    QSet<TRequestJob*> m_running;
    Lane m_commands;
    Lane m_probes;
};

}  // namespace

void ThSend(const QString& sAddress, const QString& sPath, const QString& sPayload, int nSend_Par, int n_ThMetod,
            int nLog, const AnswerHandlerRef& handler, int timeoutMs) {
    if (nLog == 1) {
        Set_Module(u"ThSend"_s, 93);
    }
    if (sAddress.isEmpty()) {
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
        TRequestTransport* transport = TRequestTransport::instance();
        if (transport == nullptr) {
            throw EHttpRequestError(u"No event loop to run the request"_s);
        }
        auto* job = new TRequestJob;
        job->nSend_Par = nSend_Par;
        job->sHost = sHost;
        job->sUrl = isPush ? sPayload : sPath;
        job->sUrl_All = sUrl_All;
        job->n_ThMetod = n_ThMetod;
        job->handler = handler;
        job->timeoutMs = timeoutMs;
        try {
            job->url = requestUrl(sHost, sPath, isPush ? QString() : sPayload);
        } catch (...) {
            delete job;
            throw;
        }
        transport->enqueue(job);
    } catch (...) {
        if (nSend_Par == rrLoadMemo) {
            TRequestJob::Log_Error(u"Error: [5005] ["_s + sHost + sPath + sPayload + u"] ["_s +
                                   failureMessage(std::current_exception()) + u']');
        }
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
        TRequestTransport* transport = TRequestTransport::instance();
        if (transport == nullptr) {
            throw EHttpRequestError(u"No event loop to run the request"_s);
        }
        THttpExchange exchange(transport->manager(), requestUrl(sHost, sPath, sPayload), rmGet, {},
                               timeoutMs > 0 ? timeoutMs : requestLimits().commandTimeoutMs);
        QEventLoop loop;
        QObject::connect(&exchange, &THttpExchange::finished, &loop, &QEventLoop::quit);
        exchange.start();
        if (!exchange.isFinished()) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!exchange.failure().isEmpty()) {
            throw EHttpRequestError(exchange.failure());
        }
        answered = true;
        if (const std::shared_ptr<IAnswerHandler> taker = handler.lock()) {
            Set_Line(432);
            taker->LoadMemo(sHost, sPath, answerText(exchange.answer()));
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
