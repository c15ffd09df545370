#include "settings_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A key without Ctrl, Alt, Meta or Shift that is no function or media key.
bool isPlainKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    return held == Qt::NoModifier && key.key() < Qt::Key_F1;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

SettingsKeys::SettingsKeys(QWidget* tab, QObject* parent) : QObject(parent), m_tab(tab) {
    qApp->installEventFilter(this);
}

QWidget* SettingsKeys::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && m_tab->isVisible() && m_tab->isAncestorOf(focus) ? focus : nullptr;
}

bool SettingsKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted, the key goes to the control instead of a shortcut.
        if (focusedControl() != nullptr && isPlainKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
        }
    } else if (event->type() == QEvent::KeyPress && watched == focusedControl()) {
        // A switch or button takes Enter as it takes Space.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (button != nullptr && isEnter(key->key()) && isPlainKey(*key) && !key->isAutoRepeat()) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
