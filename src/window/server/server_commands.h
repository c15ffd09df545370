#pragma once

#include <QString>

// What the built-in server does to the program; the main window carries it
// out. Every call comes on the main thread, in the order the requests came.
class IServerCommands {
public:
    virtual ~IServerCommands() = default;
    // The Random switch from a switch text ("Off" turns it off, any other
    // text on), when the text differs from the stored setting.
    virtual void setRandom(const QString& value) = 0;
    // Opens a file or folder of a network share on the active player.
    virtual void playPath(const QString& path) = 0;
    // The pad command of the action `actionName`, exactly as a press of its
    // button, whatever the window's state.
    virtual void padCommand(const QString& actionName) = 0;
    // Executes the action `actionName`: nothing while it is disabled.
    virtual void executeAction(const QString& actionName) = 0;
    // Sets the active player's volume to `value`, passed on unchanged.
    virtual void setVolume(const QString& value) = 0;
};
