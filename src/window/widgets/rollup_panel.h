#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// A panel with a caption bar that can roll its content up into the bar and
// down again with the button at the bar's right end. Clicking the caption
// itself does not roll it. While rolled up its content is hidden.
class RollUpPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool rolledUp READ isRolledUp WRITE setRolledUp NOTIFY rollUpStateChanged)
public:
    RollUpPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    QWidget* content() const { return m_content; }

    // The panel's height while rolled down; 0 lets the parent's layout decide.
    void setUnrolledHeight(int height);
    void setRollButtonVisible(bool visible);

    bool isRolledUp() const { return m_rolledUp; }
    // Rolls up or down; `changingRollUpState` comes first, then the change.
    void setRolledUp(bool rolledUp);

    static constexpr int kCaptionHeight = 24;

Q_SIGNALS:
    void changingRollUpState();
    void rollUpStateChanged(bool rolledUp);

private:
    void applyHeight();

    QWidget* m_header;
    QLabel* m_caption;
    QToolButton* m_rollButton;
    QWidget* m_content;
    bool m_rolledUp = false;
    int m_unrolledHeight = 0;
};
