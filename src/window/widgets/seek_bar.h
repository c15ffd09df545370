#pragma once

#include <QProgressBar>

// A progress bar that the user can click: it reports where a mouse button
// was let go, and it shows a text of its own (for example the play time).
class SeekBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit SeekBar(QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Sets the value, held within the bar's range.
    void setPosition(int value);

    QString text() const override { return m_text; }
    void setText(const QString& text);

Q_SIGNALS:
    // `x` is the position relative to the bar's left edge, also outside it.
    void released(Qt::MouseButton button, int x);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_tag = 0;
    QString m_text;
};
