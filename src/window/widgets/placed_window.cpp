#include "placed_window.h"

#include "screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kShowMinimized = u"showMinimized"_s;

// Minimises its widget as the widget is shown, then goes. On X11 a window
// minimised while hidden comes up normal once its geometry is set before it
// is shown (and the start sets it more than once), and its frame position is
// then taken as the client's: the state is given at the last moment instead.
class ShowMinimized final : public QObject {
public:
    explicit ShowMinimized(QWidget* widget) : QObject(widget) {
        setObjectName(kShowMinimized);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->removeEventFilter(this);
            widget->setWindowState((widget->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
            deleteLater();
        }
        return false;
    }
};

}  // namespace

QString WidgetPlacement::sectionName() const { return m_widget->objectName(); }

bool WidgetPlacement::isShown() const { return m_widget->isVisible(); }

QRect WidgetPlacement::bounds() const { return QRect(m_widget->pos(), m_widget->size()); }

void WidgetPlacement::setBounds(const QRect& bounds) {
    // A place mostly off every screen comes back on the nearest one.
    QList<QRect> rooms;
    for (const QScreen* screen : QGuiApplication::screens()) {
        rooms << screen->availableGeometry();
    }
    const QRect placed = Fit_On_Screens(bounds, rooms);
    // Qt drops a maximized or minimized state when the geometry changes; the
    // bounds become the normal placement and the state is kept.
    const Qt::WindowStates state = m_widget->windowState();
    m_widget->move(placed.topLeft());
    m_widget->resize(placed.size());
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
    // A state given now replaces a minimise still waiting for the showing.
    delete m_widget->findChild<QObject*>(kShowMinimized, Qt::FindDirectChildrenOnly);
    switch (state) {
        case wsMinimized:
            if (m_widget->isVisible()) {
                m_widget->setWindowState(Qt::WindowMinimized);
            } else {
                m_widget->setWindowState(Qt::WindowNoState);
                new ShowMinimized(m_widget);
            }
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
