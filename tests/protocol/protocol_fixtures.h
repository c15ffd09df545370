#pragma once

// Small stand-ins shared by the protocol tests: a log that records its lines,
// an answer handler that records its calls, a sending action, a network host
// that never asks a resolver, and shortened request limits.

#include "answer_handler.h"
#include "command_dispatch.h"
#include "log_router.h"
#include "network_host.h"
#include "request_limits.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <stdexcept>

// Records every log line while it lives.
class LogCapture {
public:
    LogCapture() {
        Set_Log_Sink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { Set_Log_Sink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList startingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(prefix)) {
                found << line;
            }
        }
        return found;
    }

    QStringList lines;
};

// One call of an answer handler.
struct HandlerCall {
    QString handler;  // "LoadMemo", "DuneStatus", "ZidooStatus" or "ZippitiStatus"
    QString host;
    QString url;  // LoadMemo only
    QString text;
};

// The answer handlers, recording. ref() is what a request takes: it stays
// good while the recorder lives.
class RecordingHandler final : public IAnswerHandler {
public:
    AnswerHandlerRef ref() const { return m_self; }

    void LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) override {
        record({QStringLiteral("LoadMemo"), sHost, sUrl, sText});
    }
    void DuneStatus(const QString& s_pHost, const QString& s_pText) override {
        record({QStringLiteral("DuneStatus"), s_pHost, {}, s_pText});
    }
    void ZidooStatus(const QString& s_pHost, const QString& s_pText) override {
        record({QStringLiteral("ZidooStatus"), s_pHost, {}, s_pText});
    }
    void ZippitiStatus(const QString& s_pHost, const QString& s_pText) override {
        record({QStringLiteral("ZippitiStatus"), s_pHost, {}, s_pText});
    }

    QList<HandlerCall> calls;
    bool failNext = false;  // the next handler call throws after recording

private:
    // Owns nothing: the recorder lives on the test's stack.
    std::shared_ptr<IAnswerHandler> m_self{this, [](IAnswerHandler*) {}};

    void record(const HandlerCall& call) {
        calls << call;
        if (std::exchange(failNext, false)) {
            throw std::runtime_error("handler failed");
        }
    }
};

// An action whose help keyword is given.
class FakeAction final : public ISendingAction {
public:
    explicit FakeAction(QString keyword) : m_keyword(std::move(keyword)) {}
    QString helpKeyword() const override { return m_keyword; }

private:
    QString m_keyword;
};

// A host table instead of a resolver; installed while it lives.
class FakeNetworkHost final : public platform::NetworkHost {
public:
    struct State {
        QString localAddress;
        QHash<QString, QString> names;
        QStringList asked;
    };

    static std::shared_ptr<State> install() {
        auto state = std::make_shared<State>();
        platform::setNetworkHost(std::make_unique<FakeNetworkHost>(state));
        return state;
    }

    explicit FakeNetworkHost(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    QString localIPv4() const override { return m_state->localAddress; }
    QString lookupIPv4(const QString& name) const override {
        m_state->asked << name;
        return m_state->names.value(name);
    }

private:
    std::shared_ptr<State> m_state;
};

// Request limits for one test; the defaults come back afterwards.
class ScopedLimits {
public:
    explicit ScopedLimits(const TRequestLimits& limits) : m_saved(requestLimits()) { setRequestLimits(limits); }
    ~ScopedLimits() { setRequestLimits(m_saved); }
    ScopedLimits(const ScopedLimits&) = delete;
    ScopedLimits& operator=(const ScopedLimits&) = delete;

private:
    TRequestLimits m_saved;
};
