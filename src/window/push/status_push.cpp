/*
 * Pushes the player's state to the companion program. restart arms the single-shot T_Responce
 * unless the companion is known not to run. On timeout, T_ResponceTimer asks CompanionCheck, which
 * may call back at once or only after a reading. If the companion runs, send builds the body and
 * posts it.
 */
#include "status_push.h"

#include "companion_check.h"
#include "helpers.h"
#include "key_value.h"
#include "main_settings.h"
#include "module_trace.h"
#include "request_limits.h"
#include "server_limits.h"
#include "settings.h"
#include "transport.h"

#include "window_timings.h"

#include <QTimer>

using namespace Qt::StringLiterals;

bool Is_Companion_Running() { return Is_Process_Running(QStringList{u"DADID.exe"_s, u"DADID"_s}); }

QString Status_Push_Body(const TSettings& settings, const T_Main_Settings& state) {
    return Make_Tag(u"STATUS_QARN"_s, u"action"_s) + Make_Tag(state.s_File_Url, u"path"_s) +
           Make_Tag(settings.s_ActivePlayer, u"player"_s) + Make_Tag(state.s_Playback_State, u"player_state"_s) +
           Make_Tag(QString::number(settings.n_TypePlayer), u"type_player"_s) +
           Make_Tag(QString::number(state.n_Track_Pos_Volume), u"volume"_s) +
           Make_Tag(settings.s_ActiveStyle, u"style"_s);
}

TStatusPush::TStatusPush(QObject* parent)
    : QObject(parent), T_Responce(new QTimer(this)), m_companion(new CompanionCheck(this)) {
    T_Responce->setObjectName(u"T_Responce"_s);
    T_Responce->setInterval(windowTimings().responceMs);
    T_Responce->setSingleShot(true);
    connect(T_Responce, &QTimer::timeout, this, &TStatusPush::T_ResponceTimer);
}

void TStatusPush::restart() {
    // A push to a companion known not to run would do nothing: the window
    // is not woken 50 ms after every poll answer for it.
    if (m_companion->knownNotRunning()) {
        Timer_Off(T_Responce);
        return;
    }
    Timer_Restart(T_Responce);
}

void TStatusPush::stop() {
    Timer_Off(T_Responce);
    // Dropping the waiting callbacks means a reading that finishes after stop sends nothing.
    m_companion->cancel();
}

void TStatusPush::T_ResponceTimer() {
    Set_Line(3813);
    Timer_Off(T_Responce);
    Set_Line(3816);
    // The callback runs inside this call when the cached answer serves. Otherwise it runs later
    // from the reading's answer, unless stop cancels it first.
    m_companion->whenKnown([this](bool running) {
        if (running) {
            send();
        }
    });
}

void TStatusPush::send() {
    Set_Line(3820);
    // The body is also left in Main_Settings.s_AnsiStr, not only sent.
    Main_Settings.s_AnsiStr = Status_Push_Body(Settings, Main_Settings);
    Set_Line(3829);
    // Without a local address the server listens on 127.0.0.1, and so does
    // a companion on this computer.
    const QString host = Main_Settings.s_Ip_Local.isEmpty() ? u"127.0.0.1"_s : Main_Settings.s_Ip_Local;
    // The port comes from serverLimits().companionPort.
    ThSend(host + u':' + QString::number(serverLimits().companionPort), u"/?TEXT"_s, Main_Settings.s_AnsiStr, rrNone,
           rmPost, 1);
}
