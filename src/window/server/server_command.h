#pragma once

#include <QByteArray>
#include <QString>

// What a "TEXT" request of the built-in server asks for: the four tag
// elements it reads, each from its first occurrence, empty when missing.
struct TServerCommand {
    QString action;
    QString path;
    QString random;
    QString value;
};

// A request body as text: a byte-order mark selects its encoding (UTF-8,
// UTF-16 or UTF-32), any other body is UTF-8. Invalid sequences become
// replacement characters.
QString serverBodyText(const QByteArray& body);

// "%" and two hexadecimal digits stand for one byte; runs of such bytes are
// read as UTF-8. A "+" stays a plus sign, and a "%" that starts no escape
// stays as it is.
QString serverUrlDecode(const QString& text);

// The elements `action`, `path`, `RANDOM` and `VALUE` of a command body.
TServerCommand readServerCommand(const QByteArray& body);

// "CommandGet: Received: " followed by "name [value] " for each non-empty
// element, in the order action, path, RANDOM, VALUE.
QString receivedLogLine(const TServerCommand& command);

// Whether a request's query names a command ("TEXT...") or a probe
// ("CHROME..."), letter case ignored.
bool isTextQuery(const QString& query);
bool isChromeQuery(const QString& query);

// What the server does for an action.
enum class TServerEffect {
    None,           // an unknown action: nothing
    PlayPath,       // open `path` on the active player
    PadCommand,     // the pad command of `actionName`, as a press of its button
    ExecuteAction,  // execute `actionName` as an action: nothing while it is disabled
    SetVolume,      // set the volume to `value`
};

struct TServerActionRow {
    const char* action;  // the `action` element, compared exactly
    bool needsPath;      // the row holds only when `path` is not empty
    TServerEffect effect;
    const char* actionName;  // the window's action, for PadCommand and ExecuteAction
};

// The rows of the action table, in the order they are tried.
const TServerActionRow* serverActionTable(int* count);
// The row for `command`; an effect of None when no row holds.
TServerActionRow serverActionFor(const TServerCommand& command);
