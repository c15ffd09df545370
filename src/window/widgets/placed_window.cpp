#include "placed_window.h"

#include <QWidget>

QString WidgetPlacement::sectionName() const { return m_widget->objectName(); }

bool WidgetPlacement::isShown() const { return m_widget->isVisible(); }

QRect WidgetPlacement::bounds() const { return QRect(m_widget->pos(), m_widget->size()); }

void WidgetPlacement::setBounds(const QRect& bounds) {
    // Qt drops a maximized or minimized state when the geometry changes; the
    // bounds become the normal placement and the state is kept.
    const Qt::WindowStates state = m_widget->windowState();
    m_widget->move(bounds.topLeft());
    m_widget->resize(bounds.size());
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        m_widget->setWindowState(state);
    }
}

TWindowState WidgetPlacement::placementState() const {
    if (m_widget->isMinimized()) {
        return wsMinimized;
    }
    return m_widget->isMaximized() ? wsMaximized : wsNormal;
}

void WidgetPlacement::setPlacementState(TWindowState state) {
    switch (state) {
        case wsMinimized:
            m_widget->setWindowState(Qt::WindowMinimized);
            break;
        case wsNormal:
            m_widget->setWindowState(Qt::WindowNoState);
            break;
        case wsMaximized:
            m_widget->setWindowState(Qt::WindowMaximized);
            break;
        case wsUnchanged:
            break;
    }
}
