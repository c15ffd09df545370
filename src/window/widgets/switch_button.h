#pragma once

#include <QAbstractButton>

// An on/off switch: a painted track with a knob. It is a checkable button, so
// `toggled` reports every real change of state, whether the user clicked it
// or code set it, and setting the state it already has reports nothing.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag = 0;
};
