#pragma once

#include <QList>
#include <QStatusBar>

// A panel's text as one plain line: line breaks and the other control
// characters become a blank, and the marks that set or override the writing
// direction are left out, so that a title a player sends can neither break
// the bar into lines nor turn its words around.
QString Panel_Line(const QString& text);

// A status bar split into panels of set widths, each with a text and an
// alignment, as the main window shows its title, hint and playback state.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    StatusPanels(const QString& objectName, QWidget* parent = nullptr);

    void addPanel(int width, Qt::Alignment alignment);
    int panelCount() const { return int(m_panels.size()); }

    QString panelText(int index) const { return m_panels.value(index).text; }
    // The text as the panel shows it (Panel_Line).
    QString shownText(int index) const { return Panel_Line(panelText(index)); }
    void setPanelText(int index, const QString& text);
    // A dimmed panel draws its text greyed out, as no longer current.
    bool panelDimmed(int index) const { return m_panels.value(index).dimmed; }
    void setPanelDimmed(int index, bool dimmed);
    int panelWidth(int index) const { return m_panels.value(index).width; }
    void setPanelWidth(int index, int width);

    // Where a panel's text is drawn; a longer text is cut short with "..."
    // at its end and shown whole in the bar's tool tip.
    QRect panelTextRect(int index) const;
    bool panelTextFits(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Panel widths as drawn: the last panel reaches to the bar's right end.
    int drawnWidth(int index) const;

    struct Panel {
        int width = 0;
        Qt::Alignment alignment;
        QString text;
        bool dimmed = false;
    };
    QList<Panel> m_panels;
};
