#pragma once

#include <QIcon>
#include <QList>
#include <QTabWidget>

// Tabs whose pictures are chosen by number from one image list, so that a
// handler can tell which picture a tab shows and switch it.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    PageControl(const QString& objectName, QList<QIcon> images, QWidget* parent = nullptr);

    int addPage(QWidget* page, const QString& caption, int imageIndex);

    // When a switch of one picture for another reaches the screen.
    enum class TPaint { Now, Later };

    // -1 when the tab shows no picture.
    int imageIndex(int tab) const;
    // With TPaint::Later a picture that replaces another is painted with the
    // next paintSwitched() (the tab shows it already to any paint before).
    void setImageIndex(int tab, int imageIndex, TPaint paint = TPaint::Now);
    void paintSwitched();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QIcon> m_images;
    QList<int> m_imageIndexes;
};
