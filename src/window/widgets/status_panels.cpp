#include "status_panels.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

StatusPanels::StatusPanels(const QString& objectName, QWidget* parent) : QStatusBar(parent) {
    setObjectName(objectName);
    setSizeGripEnabled(false);
}

void StatusPanels::addPanel(int width, Qt::Alignment alignment) {
    m_panels.append({width, alignment, {}});
    update();
}

void StatusPanels::setPanelText(int index, const QString& text) {
    if (index >= 0 && index < m_panels.size() && m_panels[index].text != text) {
        m_panels[index].text = text;
        update();
    }
}

void StatusPanels::setPanelWidth(int index, int width) {
    if (index >= 0 && index < m_panels.size() && m_panels[index].width != width) {
        m_panels[index].width = width;
        update();
    }
}

QSize StatusPanels::sizeHint() const { return {200, fontMetrics().height() + 8}; }

void StatusPanels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    painter.fillRect(rect(), option.palette.window());
    int x = 0;
    for (qsizetype i = 0; i < m_panels.size(); ++i) {
        const Panel& panel = m_panels[i];
        // The last panel reaches to the bar's right end.
        const int width = i + 1 == m_panels.size() ? std::max(panel.width, this->width() - x) : panel.width;
        const QRect area(x, 0, width, height());
        painter.setPen(option.palette.color(QPalette::Mid));
        if (i > 0) {
            painter.drawLine(area.topLeft() + QPoint(0, 3), area.bottomLeft() - QPoint(0, 3));
        }
        painter.setPen(option.palette.color(QPalette::WindowText));
        const QRect textArea = area.adjusted(5, 0, -5, 0);
        painter.drawText(textArea, int(panel.alignment | Qt::AlignVCenter),
                         fontMetrics().elidedText(panel.text, Qt::ElideRight, textArea.width()));
        x += width;
    }
}
