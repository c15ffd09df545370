/*
 * Looks up the binding table both ways, a trigger name to its code through the settings and a code
 * to its action, the first match winning.
 */
#include "joystick_bindings.h"

int joystickCode(const TSettings& settings, const QString& name) {
    if (name.isEmpty()) {
        return 0;  // an empty binding binds nothing
    }
    for (const TJoystickBinding& binding : kJoystickBindings) {
        if (settings.*binding.field == name) {
            return binding.code;
        }
    }
    return 0;
}

QString joystickAction(int code) {
    for (const TJoystickBinding& binding : kJoystickBindings) {
        if (binding.code == code) {
            return QString::fromUtf16(binding.action);
        }
    }
    return {};
}
