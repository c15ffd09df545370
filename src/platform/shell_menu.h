#pragma once

#include <QString>
#include <memory>

namespace platform {

// The file manager's context-menu entry that is offered for files and
// folders, one per verb. An entry has the parts the menu needs: the place
// where such entries live, the verb's own entry with its caption and icon,
// and the command it runs. Each call does its work at once and holds nothing
// open; every operation reports whether it succeeded.
class ShellMenu {
public:
    virtual ~ShellMenu() = default;

    // The place where the entries live.
    virtual bool hasRoot() const = 0;
    virtual bool createRoot() = 0;

    virtual bool hasVerb(const QString& verb) const = 0;
    virtual bool createVerb(const QString& verb) = 0;
    virtual bool removeVerb(const QString& verb) = 0;

    virtual bool hasCommand(const QString& verb) const = 0;
    virtual bool createCommand(const QString& verb) = 0;
    virtual bool removeCommand(const QString& verb) = 0;

    // The values, empty when missing. The setters take what a value is made
    // of: the menu caption ("&" marks the access key), the executable whose
    // icon the entry shows, and the executable that the entry starts with the
    // clicked path and "PLAY".
    virtual QString caption(const QString& verb) const = 0;
    virtual bool setCaption(const QString& verb, const QString& caption) = 0;
    virtual QString icon(const QString& verb) const = 0;
    virtual bool setIcon(const QString& verb, const QString& executable) = 0;
    virtual QString command(const QString& verb) const = 0;
    virtual bool setCommand(const QString& verb, const QString& executable) = 0;

    // Makes the verb's entry, as it now stands, known to the file managers;
    // false when that failed.
    virtual bool publish(const QString& /*verb*/) { return true; }
};

ShellMenu& shellMenu();
std::unique_ptr<ShellMenu> setShellMenu(std::unique_ptr<ShellMenu> menu);

}  // namespace platform
