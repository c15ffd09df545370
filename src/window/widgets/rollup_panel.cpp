/*
 * Builds a framed panel from a caption bar stacked above a content widget, and rolls it up by
 * hiding the content and fixing the panel's height to the bar. applyHeight turns the rolled state
 * and the unrolled height into height limits; setRolledUp and setUnrolledHeight both end with it,
 * and the constructor calls it once for the starting state.
 */
#include "rollup_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RollUpPanel::RollUpPanel(const QString& objectName, const QString& caption, QWidget* parent)
    : QFrame(parent),
      m_header(new QWidget(this)),
      m_caption(new QLabel(caption, m_header)),
      m_rollButton(new QToolButton(m_header)),
      m_content(new QWidget(this)) {
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);

    m_header->setFixedHeight(kCaptionHeight);
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Button);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_rollButton->setAutoRaise(true);
    m_rollButton->setFocusPolicy(Qt::NoFocus);
    m_rollButton->setArrowType(Qt::UpArrow);
    m_rollButton->setToolTip(tr("Roll up or down"));

    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(6, 0, 2, 0);
    headerLayout->addWidget(m_caption, 1);
    headerLayout->addWidget(m_rollButton);

    auto* layout = new QVBoxLayout(this);
    // These one-pixel margins leave room for the frame, which is why applyHeight adds 2 to the
    // caption's height.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_content, 1);

    connect(m_rollButton, &QToolButton::clicked, this, [this]() { setRolledUp(!m_rolledUp); });
    applyHeight();
}

QString RollUpPanel::caption() const { return m_caption->text(); }

void RollUpPanel::setUnrolledHeight(int height) {
    m_unrolledHeight = height;
    applyHeight();
}

void RollUpPanel::setRollButtonVisible(bool visible) { m_rollButton->setVisible(visible); }

void RollUpPanel::setRolledUp(bool rolledUp) {
    if (rolledUp == m_rolledUp) {
        return;
    }
    // Sent before anything changes, so a listener still sees the old height and the content as it
    // was.
    Q_EMIT changingRollUpState();
    m_rolledUp = rolledUp;
    m_content->setVisible(!rolledUp);
    m_rollButton->setArrowType(rolledUp ? Qt::DownArrow : Qt::UpArrow);
    applyHeight();
    Q_EMIT rollUpStateChanged(rolledUp);
}

void RollUpPanel::applyHeight() {
    // Example: 24 for the caption bar plus one pixel of margin above and one below gives 26.
    const int captionOnly = kCaptionHeight + 2;  // and the frame
    if (m_rolledUp) {
        setFixedHeight(captionOnly);
    } else if (m_unrolledHeight > 0) {
        setFixedHeight(m_unrolledHeight);
    } else {
        // It may shrink to its caption; what does not fit is cut off.
        setMinimumHeight(captionOnly);
        // Undoes an earlier setFixedHeight, which fixed the maximum as well as the minimum.
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}
