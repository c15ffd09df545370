#include "page_control.h"

#include "band_paint.h"
#include "tab_strip.h"

#include <QPaintEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

PageControl::PageControl(const QString& objectName, QList<QIcon> images, QWidget* parent)
    : QTabWidget(parent), m_images(std::move(images)) {
    setObjectName(objectName);
    setTabBar(new TabStrip(this));
    setDocumentMode(false);
}

int PageControl::addPage(QWidget* page, const QString& caption, int imageIndex) {
    const int tab = addTab(page, caption);
    m_imageIndexes.resize(count(), -1);
    setImageIndex(tab, imageIndex);
    return tab;
}

int PageControl::imageIndex(int tab) const { return m_imageIndexes.value(tab, -1); }

void PageControl::setImageIndex(int tab, int imageIndex, TPaint paint) {
    if (tab < 0 || tab >= count()) {
        return;
    }
    m_imageIndexes.resize(count(), -1);
    if (m_imageIndexes[tab] == imageIndex) {
        return;
    }
    const bool bothShown = !m_images.value(m_imageIndexes[tab]).isNull() && !m_images.value(imageIndex).isNull();
    m_imageIndexes[tab] = imageIndex;
    // One picture for another leaves the tabs' sizes as they are: only the
    // picture's rectangle is drawn again. QTabWidget::setTabIcon would lay
    // the widget out and repaint it whole, the page and every control on it
    // with it, which the poll's blink would otherwise do every time.
    auto* strip = static_cast<TabStrip*>(tabBar());
    if (bothShown && strip->switchPicture(tab, m_images.value(imageIndex), paint == TPaint::Later)) {
        return;
    }
    setTabIcon(tab, strip->switchable(tab, m_images.value(imageIndex)));
}

void PageControl::paintSwitched() { static_cast<TabStrip*>(tabBar())->paintSwitched(); }

void PageControl::paintEvent(QPaintEvent* event) {
    if (documentMode()) {
        QTabWidget::paintEvent(event);
        return;
    }
    // The pane's frame as QTabWidget paints it, in bands (see band_paint.h).
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    paintInBands(painter, option.rect, event->region(), [&]() { painter.drawPrimitive(QStyle::PE_FrameTabWidget, option); });
}
