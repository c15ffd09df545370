#include "page_control.h"

PageControl::PageControl(const QString& objectName, QList<QIcon> images, QWidget* parent)
    : QTabWidget(parent), m_images(std::move(images)) {
    setObjectName(objectName);
    setDocumentMode(false);
}

int PageControl::addPage(QWidget* page, const QString& caption, int imageIndex) {
    const int tab = addTab(page, caption);
    m_imageIndexes.resize(count(), -1);
    setImageIndex(tab, imageIndex);
    return tab;
}

int PageControl::imageIndex(int tab) const { return m_imageIndexes.value(tab, -1); }

void PageControl::setImageIndex(int tab, int imageIndex) {
    if (tab < 0 || tab >= count()) {
        return;
    }
    m_imageIndexes.resize(count(), -1);
    m_imageIndexes[tab] = imageIndex;
    setTabIcon(tab, m_images.value(imageIndex));
}
