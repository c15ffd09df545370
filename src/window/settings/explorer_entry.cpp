/*
 * Adds and removes the file manager's context-menu verb through the platform's ShellMenu.
 * Registering fills only the missing parts, in the order root, verb, caption, icon, command key,
 * command value, and stops at the first failure; it publishes only when something was written.
 * Removing takes the command key before the verb.
 */
#include "explorer_entry.h"

#include "log_router.h"
#include "shell_menu.h"
#include "system_info.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString kVerb = u"QARN"_s;
}

bool Reg_Shell_Menu() {
    const QString path = platform::systemInfo().executablePath();
    if (!QFileInfo(path).isFile()) {
        Add_Log(u"Registry: No file: "_s + path);
        return false;
    }
    return Reg_Shell_Verb(kVerb, u"&Play with QARN VIXU"_s, path);
}

bool Reg_Shell_Verb(const QString& verb, const QString& caption, const QString& path) {
    platform::ShellMenu& menu = platform::shellMenu();
    bool changed = false;
    // Each part is created only when missing; a failure names the part.
    const auto ensure = [&changed](bool exists, auto create) {
        if (exists) {
            return true;
        }
        changed = true;
        return create();
    };
    if (!ensure(menu.hasRoot(), [&] { return menu.createRoot(); })) {
        Add_Log(u"Key creation error: shell"_s);
        return false;
    }
    const QString verbError = u"Key creation error: "_s + verb;
    if (!ensure(menu.hasVerb(verb), [&] { return menu.createVerb(verb); })) {
        Add_Log(verbError);
        return false;
    }
    // The || stops at the first failure, so a failed caption leaves the icon untried.
    if (!ensure(!menu.caption(verb).isEmpty(), [&] { return menu.setCaption(verb, caption); }) ||
        !ensure(!menu.icon(verb).isEmpty(), [&] { return menu.setIcon(verb, path); })) {
        Add_Log(verbError);
        return false;
    }
    if (!ensure(menu.hasCommand(verb), [&] { return menu.createCommand(verb); }) ||
        !ensure(!menu.command(verb).isEmpty(), [&] { return menu.setCommand(verb, path); })) {
        Add_Log(u"Key creation error: command"_s);
        return false;
    }
    if (changed) {
        if (!menu.publish(verb)) {
            Add_Log(verbError);
            return false;
        }
        Add_Log(u"Registry: Add Ok."_s);
    }
    // False for a failure and also for an entry that was already complete; only the complete entry
    // returns false without a log line.
    return changed;
}

bool Unreg_Shell_Menu() { return Unreg_Shell_Verb(kVerb); }

bool Unreg_Shell_Verb(const QString& verb) {
    platform::ShellMenu& menu = platform::shellMenu();
    // A command key that cannot be removed is only logged; the verb's removal decides the result.
    if (!menu.removeCommand(verb)) {
        Add_Log(u"Error deleting key: command"_s);
    }
    if (!menu.removeVerb(verb)) {
        Add_Log(u"Error deleting key: "_s + verb);
        return false;
    }
    menu.publish(verb);
    Add_Log(u"Registry: Delete Ok."_s);
    return true;
}

bool Is_Shell_Verb_Registered(const QString& verb) { return platform::shellMenu().hasVerb(verb); }
