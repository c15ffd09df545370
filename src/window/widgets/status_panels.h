#pragma once

#include <QList>
#include <QStatusBar>

// A status bar split into panels of set widths, each with a text and an
// alignment, as the main window shows its title, hint and playback state.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    StatusPanels(const QString& objectName, QWidget* parent = nullptr);

    void addPanel(int width, Qt::Alignment alignment);
    int panelCount() const { return int(m_panels.size()); }

    QString panelText(int index) const { return m_panels.value(index).text; }
    void setPanelText(int index, const QString& text);
    int panelWidth(int index) const { return m_panels.value(index).width; }
    void setPanelWidth(int index, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Panel {
        int width = 0;
        Qt::Alignment alignment;
        QString text;
    };
    QList<Panel> m_panels;
};
