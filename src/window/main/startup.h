#pragma once

#include <functional>
#include <memory>

class TF_Main_Control;
class TWinRestorer;

// The start of the window road, shared by the program and its tests.

// Makes `store` the program's settings store and reads the settings from it,
// once, into Settings; the live player state starts empty.
void Load_Settings(std::unique_ptr<TWinRestorer> store);

// Applies the saved style (Settings.s_ActiveStyle); an empty name is the
// platform's own look, an unknown one keeps the look in force.
void Apply_Saved_Style();

// Applies the saved style and creates and shows the main window; the busy
// cursor shows until the window is up. `beforeShow` runs on the created
// window just before it is shown.
std::unique_ptr<TF_Main_Control> Open_Main_Window(const std::function<void(TF_Main_Control&)>& beforeShow = {});
