#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class PressBurst;
class QAction;

// What a held key sends. The keyboard repeats the press of a held key; each
// real press sends its command, while of the repeats only those of the keys
// that step through something (the arrows, Page Up and Down, the volume keys:
// Repeating_Actions) send, at most one in `repeatMs`, measured on the key
// events' own times, so that the rate does not follow the keyboard's repeat
// rate. Any other repeat sends nothing and keeps the action's pad button held
// down. A key counts as held from its press to its release. Where the
// keyboard does not mark its repeats, X sends each as a release and a press
// at the same time, which no hand can do: such a press is a repeat too.
class HeldKeys final : public QObject {
public:
    HeldKeys(PressBurst* burst, int repeatMs, QObject* parent);

    // Watches the key presses that run `action` through its shortcuts;
    // `repeats`: its held key repeats the command.
    void watch(QAction* action, bool repeats);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a shortcut of `action` may run now; false eats it.
    bool allowShortcut(QAction* action, int key);

    // The key press last offered to the shortcuts.
    struct TKeyDown {
        int key = 0;
        bool autoRepeat = false;
        ulong time = 0;
    };

    PressBurst* m_burst;
    ulong m_repeatMs;
    QHash<QAction*, bool> m_repeats;
    QHash<QAction*, ulong> m_sentAt;
    QSet<int> m_down;
    QHash<int, ulong> m_releasedAt;
    TKeyDown m_offered;
};
