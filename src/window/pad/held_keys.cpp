#include "held_keys.h"

#include "press_burst.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

#include <algorithm>

HeldKeys::HeldKeys(PressBurst* burst, int repeatMs, QObject* parent)
    : QObject(parent), m_burst(burst), m_repeatMs(ulong(std::max(0, repeatMs))) {
    qApp->installEventFilter(this);
}

void HeldKeys::watch(QAction* action, bool repeats) { m_repeats.insert(action, repeats); }

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Comes before the shortcut it may run, with the press's own marks.
            const auto* key = static_cast<const QKeyEvent*>(event);
            m_offered = {key->key(), key->isAutoRepeat(), key->timestamp()};
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                m_down.remove(key->key());
                m_releasedAt.insert(key->key(), key->timestamp());
            }
            break;
        }
        case QEvent::WindowDeactivate:
            // Its release goes elsewhere: the next press is a new one.
            m_down.clear();
            break;
        case QEvent::Shortcut: {
            auto* action = qobject_cast<QAction*>(watched);
            const QKeySequence keys = static_cast<const QShortcutEvent*>(event)->key();
            if (action != nullptr && m_repeats.contains(action) && !keys.isEmpty()) {
                return !allowShortcut(action, keys[0].key());
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool HeldKeys::allowShortcut(QAction* action, int key) {
    const bool offered = m_offered.key == key;
    const ulong time = offered ? m_offered.time : 0;
    // Events made up without a time (0) are never taken for a repeat by it.
    const bool releasedNow = time != 0 && m_releasedAt.value(key) == time;
    const bool repeat = (offered && m_offered.autoRepeat) || m_down.contains(key) || releasedNow;
    m_offered = {};
    m_down.insert(key);
    if (!repeat || (m_repeats.value(action) && time - m_sentAt.value(action) >= m_repeatMs)) {
        // Sends, also within a press burst of its pad button.
        m_sentAt.insert(action, time);
        m_burst->newPress(action);
        return true;
    }
    m_burst->holdPress(action);
    return false;
}
