#pragma once

#include <QImage>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

// A progress bar that the user can click: it reports where a mouse button
// was let go, and it shows a text of its own (for example the play time).
//
// The text changes at every poll of a playing player while the bar itself
// moves once per percent: the bar without its text, over what lies beneath
// it, is kept as a picture and drawn anew only when something it shows or
// lies on changed. The style's bar costs far more than the picture (and can
// keep the style's helper threads busy for a moment at every paint); the
// picture gives the very pixels the style would.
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

    // How often the style drew the bar itself (not its text).
    int barsDrawn() const { return m_barsDrawn; }

Q_SIGNALS:
    // `x` is the position relative to the bar's left edge, also outside it.
    void released(Qt::MouseButton button, int x);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the style's bar (without text) is drawn from.
    struct BarLook {
        const QStyle* style = nullptr;
        QSize size;
        qreal pixelRatio = 0;
        int state = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool inverted = false;
        qint64 palette = 0;
        int minimum = 0;
        int maximum = 0;
        int progress = 0;
        QPoint place;  // where it lands on the window
        bool operator==(const BarLook&) const = default;
    };
    enum class Beneath { Painted, NotPainted };
    BarLook lookOf(const QStyleOptionProgressBar& option, qreal pixelRatio) const;
    // Draws the bar from the kept picture, made anew when the bar or what
    // lies beneath changed; false where it cannot be kept (a paint of part
    // of it, a device whose pixels cannot be read) or, with nothing painted
    // beneath, where the kept one no longer serves.
    bool drawKeptBar(QPainter& painter, const QStyleOptionProgressBar& option, const QRegion& region, Beneath beneath);
    // The style draws the bar without its words.
    void drawBar(QPainter& painter, const QStyleOptionProgressBar& option);

    int m_tag = 0;
    QString m_text;
    QImage m_under;  // what the bar was drawn over
    QImage m_bar;
    BarLook m_barLook;
    int m_barsDrawn = 0;
};
