/*
 * Sets up the window's start: Load_Settings must run first, as the style and the window read
 * Settings.
 */
#include "startup.h"

#include "main_control.h"
#include "main_settings.h"
#include "settings.h"
#include "theme.h"
#include "win_restorer.h"

#include <QApplication>

using namespace Qt::StringLiterals;

void Load_Settings(std::unique_ptr<TWinRestorer> store) {
    WinRestorer = std::move(store);
    // No window exists yet, so the restore takes no placement.
    Settings = WinRestorer->Restore(nullptr, kWhatSave);
    Main_Settings = T_Main_Settings();
}

void Apply_Saved_Style() { Apply_Theme(Settings.s_ActiveStyle.isEmpty() ? u"Windows"_s : Settings.s_ActiveStyle); }

std::unique_ptr<TF_Main_Control> Open_Main_Window(const std::function<void(TF_Main_Control&)>& beforeShow) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    Apply_Saved_Style();
    auto window = std::make_unique<TF_Main_Control>();
    if (beforeShow) {
        // Runs before show, so its changes are in the first paint.
        beforeShow(*window);
    }
    window->show();
    return window;
}
