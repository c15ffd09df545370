#pragma once

#include <QPushButton>
#include <QStyleOptionButton>
#include <functional>

// A button of the remote control's pad. It never takes the keyboard focus,
// can be shown held down while a command is on its way, and can paint its own
// content (a symbol) in place of its caption.
class PadButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(bool heldDown READ isHeldDown WRITE setHeldDown)
public:
    // Paints the content into `area` (the part inside the button's frame).
    // The painter comes with the button's font and its text colour as pen.
    using ContentPainter = std::function<void(QPainter& painter, const QRect& area, const QStyleOptionButton& option)>;

    explicit PadButton(QWidget* parent = nullptr);
    PadButton(const QString& objectName, const QString& caption, QWidget* parent);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool isHeldDown() const { return m_heldDown; }
    void setHeldDown(bool held);
    // Holds the button down without painting it; whoever calls this asks
    // for the paint (update()) when it suits.
    void setHeldDownUnpainted(bool held) { m_heldDown = held; }

    // Without a content painter the button shows its caption.
    void setContentPainter(ContentPainter painter);
    bool hasContentPainter() const { return static_cast<bool>(m_contentPainter); }

    QSize minimumSizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag = 0;
    bool m_heldDown = false;
    ContentPainter m_contentPainter;
};
