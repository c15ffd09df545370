/*
 * Runs a one-request-per-connection HTTP server on loopback that answers as an emulated player or
 * misbehaves as the set fault says. acceptConnections gives each socket a shared Connection.
 * readFrom feeds bytes to its RequestParser until Done or Failed, records the request, signals it
 * and hands it to respond. respond applies the fault, possibly after a timer, and answerNormally
 * takes the canned answer or the device's own. The mutex guards the recording, the open-answer
 * count, the fault and the canned answer, which other threads may read or set.
 */
#include "player_emulator.h"

#include "dune_device.h"
#include "http_wire.h"
#include "zappiti_device.h"
#include "zidoo_device.h"

#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace emulator {
namespace {

qint64 steadyNs() {
    // Monotonic nanoseconds, so receivedNs values can be compared to order and time requests, but
    // cannot be read as wall time.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The requests that open media: a player answers them once playback starts.
bool isOpenRequest(const QByteArray& target) {
    // Substring tests on the raw target, so any Dune HD command beginning "cmd=start_" counts,
    // e.g. "/cgi-bin/do?cmd=start_file_playback&...".
    return target.contains("cmd=start_") || target.contains("cmd=launch_media_url") ||
           target.startsWith("/ZidooFileControl/openFile");
}

}  // namespace

// The parse state of one connection, held by its socket's read handler.
struct PlayerEmulator::Connection {
    RequestParser parser;
    bool answered = false;  // the request has been read
    bool open = false;      // ... and its answer is not out in full yet
};

QByteArray GarbageStream::next(qint64 count) {
    // An xorshift32 step from a fixed seed, so every stream gives the same bytes; each output byte
    // is the low 8 bits of the state after one step.
    QByteArray bytes(count, Qt::Uninitialized);
    char* out = bytes.data();
    for (qint64 i = 0; i < count; ++i) {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        out[i] = char(m_state & 0xFF);
    }
    if (!m_started && count > 0) {
        // Only the first byte of the whole stream is overwritten, and m_started carries that
        // across calls; a call for 0 bytes leaves the next call still counted as first.
        out[0] = '\x7F';  // never "HTTP/"
    }
    m_started = m_started || count > 0;
    return bytes;
}

namespace {

// Sends `count` bytes of garbage a chunk at a time as the socket drains, then
// closes. What was written before (a head) leaves at once rather than after
// the whole body has been made, and a client that gives up ends the stream.
constexpr qint64 kGarbageChunk = 64 * 1024;

void streamGarbage(QTcpSocket* socket, qint64 count) {
    // The generator and the count left live in shared pointers because copies of the lambda must
    // share their progress between bytesWritten signals.
    auto stream = std::make_shared<GarbageStream>();
    auto left = std::make_shared<qint64>(count);
    auto feed = [socket, stream, left]() {
        // With more than one chunk still queued it waits for the next bytesWritten, so about two
        // chunks at most are buffered; e.g. 10 MiB goes out as 160 chunks of 64 KiB.
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > kGarbageChunk) {
            return;
        }
        if (*left == 0) {
            // Reached from the bytesWritten after the last chunk, so the close comes after all
            // earlier bytes were handed on.
            socket->disconnectFromHost();
            return;
        }
        const qint64 size = std::min(kGarbageChunk, *left);
        *left -= size;
        socket->write(stream->next(size));
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

// An answer that never ends: `head`, then `piece` again and again until the
// client closes the connection; as fast as the connection takes it, or one
// piece every `pauseMs`.
void streamEndless(QTcpSocket* socket, const QByteArray& head, const QByteArray& piece, int pauseMs) {
    socket->write(head);
    if (pauseMs > 0) {
        // Parented to the socket, so the timer stops and is deleted with it.
        auto* tick = new QTimer(socket);
        QObject::connect(tick, &QTimer::timeout, socket, [socket, piece]() {
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(piece);
            }
        });
        tick->start(pauseMs);
        return;
    }
    // Pieces are joined into writes of about 64 KiB: the 45-byte header line becomes 1456 copies
    // (65520 bytes). max keeps one copy of any piece longer than a chunk.
    const QByteArray batch = piece.repeated(std::max<qsizetype>(1, kGarbageChunk / piece.size()));
    auto feed = [socket, batch]() {
        // Writes only when at most a chunk is queued, so a client that stops reading stops the
        // queue from growing.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() <= kGarbageChunk) {
            socket->write(batch);
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

void streamEndless(QTcpSocket* socket, Fault::Kind kind, int pauseMs) {
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    switch (kind) {
        case Fault::EndlessHeaderLines:
            streamEndless(socket, ok, "X-Padding: 0123456789abcdef0123456789abcdef\r\n", pauseMs);
            return;
        case Fault::EndlessHeader:
            // The header name is sent, then its value grows by 64 'a' bytes per piece and no line
            // end ever follows.
            streamEndless(socket, ok + "X-Padding: ", QByteArray(64, 'a'), pauseMs);
            return;
        case Fault::EndlessChunks:
            streamEndless(socket,
                          ok + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
                          "1\r\nx\r\n", pauseMs);
            return;
        case Fault::EndlessContinue:
            // No head is sent, only interim answers, so a final status never comes.
            streamEndless(socket, {}, "HTTP/1.1 100 Continue\r\n\r\n", pauseMs);
            return;
        default:
            return;
    }
}

}  // namespace

// Dune is also the result for any value the switch does not list.
std::unique_ptr<Device> PlayerEmulator::makeDevice(Family family) {
    switch (family) {
        case Family::Zidoo:
            return std::make_unique<ZidooDevice>();
        case Family::Zappiti:
            return std::make_unique<ZappitiDevice>();
        case Family::Dune:
            break;
    }
    return std::make_unique<DuneDevice>();
}

PlayerEmulator::PlayerEmulator(Family family, QObject* parent)
    : QObject(parent), m_device(makeDevice(family)), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &PlayerEmulator::acceptConnections);
}

PlayerEmulator::~PlayerEmulator() = default;

bool PlayerEmulator::listen(const QHostAddress& address, quint16 port) {
    // Checked before binding, so a non-loopback address never opens a socket; both failures leave
    // their reason in m_errorString.
    if (!address.isLoopback()) {
        m_errorString = u"Refusing to listen on "_s + address.toString() + u": only loopback addresses are allowed"_s;
        return false;
    }
    if (!m_server->listen(address, port)) {
        m_errorString = m_server->errorString();
        return false;
    }
    return true;
}

quint16 PlayerEmulator::port() const { return m_server->serverPort(); }

QString PlayerEmulator::hostAndPort() const {
    const QHostAddress address = m_server->serverAddress();
    // IPv6 hosts are bracketed, e.g. "[::1]:8080"; before listen succeeds the port reads 0.
    const QString host =
        address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']' : address.toString();
    return host + u':' + QString::number(port());
}

// If the device is of another family, dynamic_cast on the reference throws std::bad_cast.
DuneDevice& PlayerEmulator::dune() { return dynamic_cast<DuneDevice&>(*m_device); }
ZidooDevice& PlayerEmulator::zidoo() { return dynamic_cast<ZidooDevice&>(*m_device); }
ZappitiDevice& PlayerEmulator::zappiti() { return dynamic_cast<ZappitiDevice&>(*m_device); }

void PlayerEmulator::setFault(const Fault& fault) {
    QMutexLocker lock(&m_mutex);
    m_fault = fault;
}

void PlayerEmulator::setCannedAnswer(const std::optional<CannedAnswer>& answer) {
    QMutexLocker lock(&m_mutex);
    m_canned = answer;
}

QList<RecordedRequest> PlayerEmulator::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<QByteArray> PlayerEmulator::requestLines() const {
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> lines;
    lines.reserve(m_requests.size());
    for (const RecordedRequest& request : m_requests) {
        lines << request.requestLine;
    }
    return lines;
}

int PlayerEmulator::requestCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

void PlayerEmulator::clearRequests() {
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void PlayerEmulator::acceptConnections() {
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The Connection is shared by the handlers below and lives as long as any of them does.
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection]() { readFrom(socket, connection); });
        // A close before the answer finished still takes the request off the open-answer count.
        connect(socket, &QTcpSocket::disconnected, this, [this, connection]() { noteAnswered(*connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Called at once in case request bytes arrived before the handler was connected.
        readFrom(socket, connection);
    }
}

void PlayerEmulator::readFrom(QTcpSocket* socket, const std::shared_ptr<Connection>& connection) {
    if (connection->answered) {
        socket->readAll();  // one request per connection: the rest is ignored
        return;
    }
    const RequestParser::State state = connection->parser.feed(socket->readAll());
    if (state == RequestParser::State::NeedMore) {
        return;
    }
    // A request that failed to parse is also recorded and answered, with whatever request line the
    // parser kept.
    connection->answered = true;
    connection->open = true;
    RecordedRequest request;
    static_cast<WireRequest&>(request) = connection->parser.request();
    request.receivedNs = steadyNs();
    {
        QMutexLocker lock(&m_mutex);
        // Takes the count before this request joins it: of two overlapping requests, the first
        // gets 0 and the second 1.
        request.earlierUnanswered = m_unanswered++;
        m_requests.append(request);
    }
    // Emitted after the mutex is released, so a slot may call requests() or requestCount() without
    // locking it again.
    Q_EMIT requestReceived(request.requestLine);
    const int parseFailure = state == RequestParser::State::Failed ? connection->parser.failureStatus() : 0;
    respond(socket, connection, request, parseFailure);
}

void PlayerEmulator::noteAnswered(Connection& connection) {
    // The open flag makes this take effect once per connection, though respond and the
    // disconnected handler may both call it.
    if (!connection.open) {
        return;
    }
    connection.open = false;
    QMutexLocker lock(&m_mutex);
    --m_unanswered;
}

void PlayerEmulator::respond(QTcpSocket* socket, const std::shared_ptr<Connection>& connection,
                             const RecordedRequest& request, int parseFailure) {
    // The fault is copied under the lock, so a setFault from another thread changes later requests
    // only, never this one halfway.
    Fault fault;
    {
        QMutexLocker lock(&m_mutex);
        fault = m_fault;
    }
    // The socket may be deleted before a delayed act runs; the QPointer then reads null and act
    // does nothing.
    QPointer<QTcpSocket> guard(socket);
    auto act = [this, guard, connection, request, parseFailure, fault]() {
        QTcpSocket* socket = guard.data();
        if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState) {
            return;
        }
        // A parse failure is answered with its own status whatever fault is set.
        if (parseFailure != 0) {
            socket->write(httpAnswer(parseFailure, "text/plain; charset=utf-8", reasonPhrase(parseFailure) + '\n'));
            noteAnswered(*connection);
            socket->disconnectFromHost();
            return;
        }
        switch (fault.kind) {
            case Fault::None:
                answerNormally(socket, request, false);
                // Counted as answered once the answer is written to the socket.
                noteAnswered(*connection);
                return;
            case Fault::HttpError:
                socket->write(httpAnswer(fault.status, "text/html; charset=utf-8",
                                         "<html><body>" + QByteArray::number(fault.status) + ' ' +
                                             reasonPhrase(fault.status) + "</body></html>\n"));
                // HttpError and CloseWithoutAnswer go on to the shared close below.
                break;
            case Fault::CloseWithoutAnswer:
                break;
            case Fault::CloseMidAnswer:
                answerNormally(socket, request, true);
                // The cut-short, garbage, silent and endless cases return without noting an
                // answer, so they stay unanswered until the connection closes.
                return;
            case Fault::Garbage:
                streamGarbage(socket, fault.garbageBytes);
                return;
            case Fault::GarbageBody:
                socket->write(httpAnswerHead(200, "text/plain", fault.garbageBytes));
                streamGarbage(socket, fault.garbageBytes);
                return;
            case Fault::NoAnswer:
                return;
            case Fault::EndlessHeaderLines:
            case Fault::EndlessHeader:
            case Fault::EndlessChunks:
            case Fault::EndlessContinue:
                streamEndless(socket, fault.kind, fault.streamPauseMs);
                return;
        }
        noteAnswered(*connection);
        socket->disconnectFromHost();
    };
    // E.g. --delay 200 with --hold-open 3000: an open request waits 3200 ms and any other request
    // 200 ms.
    const int delayMs = fault.delayMs + (isOpenRequest(request.target) ? fault.holdOpenMs : 0);
    if (delayMs > 0) {
        // With the socket as context, the call is dropped if the socket is gone first.
        QTimer::singleShot(delayMs, socket, act);
    } else {
        act();
    }
}

void PlayerEmulator::answerNormally(QTcpSocket* socket, const RecordedRequest& request, bool cutShort) {
    std::optional<CannedAnswer> canned;
    {
        QMutexLocker lock(&m_mutex);
        canned = m_canned;
    }
    // A canned answer, when set, replaces the device for every request, and the device is not
    // asked.
    const DeviceAnswer answer =
        canned ? DeviceAnswer{canned->status, canned->contentType, canned->body, canned->extraHeaders}
               : m_device->answer(request.method, request.target, request.body);
    if (cutShort) {
        // The head announces one byte more than the body and half the body follows, so the answer
        // is short even for an empty body. A 100-byte body is announced as 101, and 50 bytes are
        // sent.
        socket->write(httpAnswerHead(answer.status, answer.contentType, answer.body.size() + 1, answer.extraHeaders));
        socket->write(answer.body.first(answer.body.size() / 2));
    } else {
        socket->write(httpAnswer(answer.status, answer.contentType, answer.body, answer.extraHeaders));
    }
    // Qt closes only after the queued bytes are written, so the answer is not cut off by the
    // close.
    socket->disconnectFromHost();
}

}  // namespace emulator
