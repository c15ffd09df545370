#include "window_commands.h"

#include "action_sender.h"
#include "command_dispatch.h"
#include "helpers.h"
#include "main_control.h"
#include "player_entry.h"
#include "settings.h"
#include "settings_tab.h"
#include "switch_button.h"

using namespace Qt::StringLiterals;

void TWindowCommands::setRandom(const QString& value) {
    // The switch's own handler stores the setting.
    Str_To_Switch(m_window.settingsTab()->scGPS_Random, value, 0);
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
    if (QAction* action = m_window.action(actionName)) {
        m_window.A_0AExecute(action);
    }
}

void TWindowCommands::executeAction(const QString& actionName) {
    QAction* action = m_window.action(actionName);
    if (action != nullptr && action->isEnabled()) {
        action->trigger();
    }
}

void TWindowCommands::setVolume(const QString& value) {
    const ActionSender sender(m_window.action(u"A_Pos"_s));
    Send(&sender, 30, value, 1);
}
