#include "server_command.h"

#include "key_value.h"

#include <QStringDecoder>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The table of actions: a "PLAY" with a path opens it; without one it is the
// Play key. The volume steps go through their actions and so honour their
// enabled state; the other keys are button presses whatever the window's state.
constexpr TServerActionRow kActions[] = {
    {"PLAY", true, TServerEffect::PlayPath, ""},
    {"PLAY", false, TServerEffect::PadCommand, "A_Play"},
    {"VOLUME-DOWN", false, TServerEffect::ExecuteAction, "A_V_Down"},
    {"VOLUME-UP", false, TServerEffect::ExecuteAction, "A_V_Up"},
    {"VOLUME", false, TServerEffect::SetVolume, ""},
    {"RECORD", false, TServerEffect::PadCommand, "A_Record"},
    {"STOP", false, TServerEffect::PadCommand, "A_Stop"},
    {"PAUSE", false, TServerEffect::PadCommand, "A_Pause"},
    {"REW", false, TServerEffect::PadCommand, "A_Rew"},
    {"FWD", false, TServerEffect::PadCommand, "A_Fwd"},
};

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

bool startsWithNoCase(const QString& text, QLatin1StringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

}  // namespace

QString serverBodyText(const QByteArray& body) {
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(body);
    // The decoder skips the byte-order mark itself.
    QStringDecoder decoder(bom.value_or(QStringConverter::Utf8));
    return decoder.decode(body);
}

// A run of escaped bytes as UTF-8; an escaped U+FEFF at its start is a
// character of the text like any other, not a byte-order mark.
static QString escapedRunText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

QString serverUrlDecode(const QString& text) {
    QString result;
    result.reserve(text.size());
    QByteArray bytes;  // a run of escaped bytes, read as UTF-8 when it ends
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] == u'%' && i + 2 < size && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            bytes.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
            continue;
        }
        if (!bytes.isEmpty()) {
            result += escapedRunText(bytes);
            bytes.clear();
        }
        result += text[i];
    }
    if (!bytes.isEmpty()) {
        result += escapedRunText(bytes);
    }
    return result;
}

TServerCommand readServerCommand(const QByteArray& body) {
    const QString text = serverUrlDecode(serverBodyText(body));
    return {Get_Param(text, u"action"_s, 7), Get_Param(text, u"path"_s, 7), Get_Param(text, u"RANDOM"_s, 7),
            Get_Param(text, u"VALUE"_s, 7)};
}

QString receivedLogLine(const TServerCommand& command) {
    QString line = u"CommandGet: "_s + u"Received: "_s;
    const std::pair<QString, const QString*> elements[] = {{u"action"_s, &command.action},
                                                           {u"path"_s, &command.path},
                                                           {u"RANDOM"_s, &command.random},
                                                           {u"VALUE"_s, &command.value}};
    for (const auto& [name, value] : elements) {
        if (!value->isEmpty()) {
            line += name + u" ["_s + *value + u"] "_s;
        }
    }
    return line;
}

bool isTextQuery(const QString& query) { return startsWithNoCase(query, "TEXT"_L1); }

bool isChromeQuery(const QString& query) { return startsWithNoCase(query, "CHROME"_L1); }

const TServerActionRow* serverActionTable(int* count) {
    *count = int(std::size(kActions));
    return kActions;
}

TServerActionRow serverActionFor(const TServerCommand& command) {
    for (const TServerActionRow& row : kActions) {
        if (command.action == QLatin1StringView(row.action) && (!row.needsPath || !command.path.isEmpty())) {
            return row;
        }
    }
    return {"", false, TServerEffect::None, ""};
}
