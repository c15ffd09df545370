#pragma once

#include "settings.h"

#include <QString>

#include <array>

// The joystick commands: the setting that holds each one's trigger name, the
// code it arms and the action it runs, in the order in which a name is
// compared (the first equal binding wins).
struct TJoystickBinding {
    QString TSettings::*field;
    int code;
    const char16_t* action;
};

inline constexpr std::array<TJoystickBinding, 22> kJoystickBindings{{
    {&TSettings::s_BTN_SELECT, 7, u"A_Select"},
    {&TSettings::s_BTN_PLAY, 8, u"A_Play"},
    {&TSettings::s_BTN_ENTER, 1, u"A_Enter"},
    {&TSettings::s_BTN_RETURN, 2, u"A_Return"},
    {&TSettings::s_BTN_POPUP, 4, u"A_Pop_Menu"},
    {&TSettings::s_BTN_INFO, 3, u"A_Info"},
    {&TSettings::s_BTN_MODE, 71, u"A_Mode"},
    {&TSettings::s_BTN_CLEAR, 72, u"A_Clear"},
    {&TSettings::s_BTN_TOPMENU, 73, u"A_Home"},
    {&TSettings::s_BTN_ZOOM, 74, u"A_Zoom"},
    {&TSettings::s_BTN_A, 5, u"A_A"},
    {&TSettings::s_BTN_B, 6, u"A_B"},
    {&TSettings::s_BTN_C, 60, u"A_C"},
    {&TSettings::s_BTN_D, 61, u"A_D"},
    {&TSettings::s_BTN_PU, 20, u"A_PageUp"},
    {&TSettings::s_BTN_PD, 21, u"A_PageDown"},
    {&TSettings::s_BTN_VU, 10, u"A_V_Up"},
    {&TSettings::s_BTN_VD, 11, u"A_V_Down"},
    {&TSettings::s_BTN_CU, 50, u"A_Up"},
    {&TSettings::s_BTN_CR, 51, u"A_Right"},
    {&TSettings::s_BTN_CL, 53, u"A_Left"},
    {&TSettings::s_BTN_CD, 52, u"A_Down"},
}};

// The code bound to `name` in `settings`, 0 when none.
int joystickCode(const TSettings& settings, const QString& name);
// The action that `code` runs, empty for a code outside the table (0 too).
QString joystickAction(int code);
