/*
 * Carries out the server's commands on the main window. playPath fills Settings with the thread
 * flag, the path, "PLAY" and the active player's type before it calls the media open, so the open
 * can read them. padCommand presses a button even while its action is disabled; executeAction does
 * nothing then.
 */
#include "window_commands.h"

#include "command_dispatch.h"
#include "helpers.h"
#include "pad_commands.h"
#include "player_entry.h"
#include "settings.h"
#include "switch_button.h"

#include <QAction>

using namespace Qt::StringLiterals;

void TWindowCommands::setRandom(const QString& value) {
    // The switch's own handler stores the setting.
    Str_To_Switch(m_random, value, 0);
}

void TWindowCommands::playPath(const QString& path) {
    Settings.n_Thread = 1;
    Settings.s_Param1 = path;
    Settings.s_Param2 = u"PLAY"_s;
    Settings.n_TypePlayer = Type_Player(Settings.s_ActivePlayer);
    if (m_mediaPlay) {
        m_mediaPlay(path);
    }
}

void TWindowCommands::padCommand(const QString& actionName) {
    // An unknown name finds no action and does nothing.
    if (QAction* action = m_commands.action(actionName)) {
        m_commands.A_0AExecute(action);
    }
}

void TWindowCommands::executeAction(const QString& actionName) {
    QAction* action = m_commands.action(actionName);
    if (action != nullptr && action->isEnabled()) {
        action->trigger();
    }
}

void TWindowCommands::setVolume(const QString& value) {
    // As the slider sends it: the answer reaches the window, the hint the slider.
    m_commands.sendCommand(m_commands.A_Pos, cmVolume, value);
}
