#pragma once

#include "device.h"
#include "http_wire.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace emulator {

class DuneDevice;
class ZidooDevice;
class ZappitiDevice;

// How the emulator misbehaves, for every request until changed.
struct Fault {
    enum Kind {
        None,                // answer as the device does
        HttpError,           // answer `status` with a short page
        CloseWithoutAnswer,  // close the connection as soon as the request is read
        CloseMidAnswer,      // send the head and half the device's answer, then close
        Garbage,             // send `garbageBytes` bytes that are no HTTP at all, then close
        GarbageBody,         // a 200 head, then `garbageBytes` bytes of garbage as its body
        NoAnswer,            // keep the connection open and never answer
        // Answers that never end, until the client closes the connection:
        EndlessHeaderLines,  // a 200 status line, then header lines without end
        EndlessHeader,       // a 200 status line, then one header line without end
        EndlessChunks,       // a chunked 200 answer of 1-byte chunks without end
        EndlessContinue,     // "100 Continue" interim answers without end
    };
    Kind kind = None;
    int status = 500;
    qint64 garbageBytes = 10 * 1024 * 1024;
    int delayMs = 0;  // wait this long before answering (or misbehaving)
    // Answer an open (Dune HD start_*_playback and launch_media_url, Zidoo
    // openFile) only this much later, as a player does that answers once
    // playback has started; every other request as usual.
    int holdOpenMs = 0;
    // Endless answers: 0 sends as fast as the connection takes it, else one
    // piece (a header line, a chunk, an interim answer) every so many ms.
    int streamPauseMs = 0;
};

// One request as the emulator received it.
struct RecordedRequest : WireRequest {
    qint64 receivedNs = 0;  // steady clock, when the request had arrived in full
    // Earlier requests whose answer had not been sent in full (or whose
    // connection had not closed) when this one arrived.
    int earlierUnanswered = 0;
};

// An answer given to every request instead of the device's own.
struct CannedAnswer {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QByteArray extraHeaders;  // further header lines, "Name: value\r\n" each
};

// A Dune HD, Zidoo or Zappiti player on a loopback address: a small HTTP/1.1
// server (one request per connection) that records every request, answers
// from the device's state, and misbehaves on request. Lives on one thread;
// the recording, the fault and the canned answer may be read and set from
// any thread.
class PlayerEmulator final : public QObject {
    Q_OBJECT

public:
    explicit PlayerEmulator(Family family, QObject* parent = nullptr);
    ~PlayerEmulator() override;

    // Listens on a loopback address only; any other address is refused.
    bool listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    QString errorString() const { return m_errorString; }
    quint16 port() const;
    // "127.0.0.1:port", the address part of a player entry.
    QString hostAndPort() const;

    Family family() const { return m_device->family(); }
    Device& device() { return *m_device; }
    DuneDevice& dune();
    ZidooDevice& zidoo();
    ZappitiDevice& zappiti();

    void setFault(const Fault& fault);
    void clearFault() { setFault({}); }
    void setCannedAnswer(const std::optional<CannedAnswer>& answer);

    QList<RecordedRequest> requests() const;
    QList<QByteArray> requestLines() const;
    int requestCount() const;
    void clearRequests();

    static std::unique_ptr<Device> makeDevice(Family family);

Q_SIGNALS:
    // Emitted on the emulator's thread for every request line, as received.
    void requestReceived(const QByteArray& requestLine);

private:
    struct Connection;

    void acceptConnections();
    void readFrom(QTcpSocket* socket, const std::shared_ptr<Connection>& connection);
    void respond(QTcpSocket* socket, const std::shared_ptr<Connection>& connection, const RecordedRequest& request,
                 int parseFailure);
    void answerNormally(QTcpSocket* socket, const RecordedRequest& request, bool cutShort);
    void noteAnswered(Connection& connection);

    std::unique_ptr<Device> m_device;
    QTcpServer* m_server;
    QString m_errorString;
    mutable QMutex m_mutex;  // guards the four below
    QList<RecordedRequest> m_requests;
    int m_unanswered = 0;
    Fault m_fault;
    std::optional<CannedAnswer> m_canned;
};

// Bytes that no HTTP client takes for an answer, made a piece at a time.
class GarbageStream {
public:
    QByteArray next(qint64 count);

private:
    quint32 m_state = 0x2545F491u;
    bool m_started = false;
};

}  // namespace emulator
