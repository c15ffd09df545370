// DADID: stands in for the companion program. Listens on a loopback address
// (port 3220 unless told otherwise), prints each status push it receives
// decoded, one element a line, when it differs from the push before (the
// pushes come after every player answer, mostly alike), and answers each
// request "200 OK".

#include "http_wire.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reports a command-line or listen problem on stderr and exits with status 2.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "DADID: %s\n", qUtf8Printable(message));
    std::exit(2);
}

// The body as text: percent escapes undone (as UTF-8), a "+" left alone.
QString decodeBody(const QByteArray& body) { return QUrl::fromPercentEncoding(body); }

// What is printed: `last` holds the push printed last; null prints every push.
void printPush(const emulator::WireRequest& request, QByteArray* last) {
    // The key compared is the request line and the body joined by a newline. The same body sent to
    // another path therefore counts as new. The first push is always printed, since the key holds
    // at least "\n" and never equals the empty start value.
    if (last != nullptr) {
        const QByteArray push = request.requestLine + '\n' + request.body;
        if (push == *last) {
            return;
        }
        *last = push;
    }
    std::printf("DADID: %s\n", request.requestLine.constData());
    const QString text = decodeBody(request.body);
    // The backreference makes the closing tag match the opening name. The lazy, dot-matches-all
    // value may span lines. A nested element prints as its outer element's raw value, because the
    // global match resumes after each whole match. For example, "<volume>40</volume>" prints "
    // volume = 40".
    static const QRegularExpression element(u"<([^<>/]+)>(.*?)</\\1>"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    bool any = false;
    for (const QRegularExpressionMatch& match : element.globalMatch(text)) {
        std::printf("  %s = %s\n", qUtf8Printable(match.captured(1)), qUtf8Printable(match.captured(2)));
        any = true;
    }
    // A body with no such element is printed whole on one indented line.
    if (!any) {
        std::printf("  %s\n", qUtf8Printable(text));
    }
    // Flushing makes each push show at once when stdout is a pipe.
    std::fflush(stdout);
}

void serve(QTcpSocket* socket, QByteArray* lastPush) {
    // One parser per connection, owned by the lambda through a shared pointer, so it lives as long
    // as the connection. readyRead may bring part of a request, and feed() keeps what came before.
    auto parser = std::make_shared<emulator::RequestParser>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, parser, lastPush]() {
        const emulator::RequestParser::State state = parser->feed(socket->readAll());
        if (state == emulator::RequestParser::State::NeedMore) {
            return;
        }
        if (state == emulator::RequestParser::State::Done) {
            printPush(parser->request(), lastPush);
            socket->write(emulator::httpAnswer(200, "text/plain; charset=utf-8", "Ok"));
        } else {
            socket->write(emulator::httpAnswer(parser->failureStatus(), "text/plain; charset=utf-8", "Bad request"));
        }
        // Each connection serves one request. The answer is written before the close, and Qt
        // finishes writing pending data before the socket closes.
        socket->disconnectFromHost();
    });
    // The socket is the context of both connections, so they end with it.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"DADID"_s);

    QCommandLineParser options;
    options.setApplicationDescription(
        u"Stands in for the companion program: prints each status push it receives that differs from the one before."_s);
    options.addHelpOption();
    options.addOption({u"every-push"_s, u"Print every push, also one like the push before."_s});
    options.addOption({u"listen"_s, u"Loopback address and port (default 127.0.0.1:3220)."_s, u"address:port"_s,
                       u"127.0.0.1:3220"_s});
    options.process(app);

    const QString listen = options.value(u"listen"_s);
    const qsizetype colon = listen.lastIndexOf(u':');
    bool ok = false;
    const uint port = colon > 0 ? listen.sliced(colon + 1).toUInt(&ok) : 0;
    const QHostAddress address(colon > 0 ? listen.first(colon) : QString());
    // toUInt accepts values above 65535, so the range is checked here.
    if (!ok || port > 65535 || address.isNull()) {
        fail(u"--listen wants address:port, got "_s + listen);
    }
    if (!address.isLoopback()) {
        fail(u"listens on a loopback address only, not "_s + address.toString());
    }

    QByteArray lastPush;  // outlives the connections
    // A null pointer makes printPush print every push. The one buffer is shared by all
    // connections.
    QByteArray* const last = options.isSet(u"every-push"_s) ? nullptr : &lastPush;
    QTcpServer server;
    if (!server.listen(address, quint16(port))) {
        fail(u"cannot listen on "_s + listen + u": "_s + server.errorString());
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, last]() {
        // One newConnection signal can stand for several waiting connections, so all of them are
        // taken.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            serve(socket, last);
        }
    });
    // This reports the port actually bound, which matters when 0 was given and the system chose
    // one.
    std::fprintf(stderr, "DADID: listening on %s:%u\n", qUtf8Printable(server.serverAddress().toString()),
                 unsigned(server.serverPort()));
    return QCoreApplication::exec();
}
