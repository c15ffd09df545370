/*
 * Draws a status bar as a row of panels laid side by side from the left edge, in the order they
 * were added, each showing one line of text. The last panel stretches to the bar's right end.
 * Setters change a stored panel only when the value differs, and then schedule a repaint.
 * paintEvent and the tool-tip handler both go through panelTextRect and shownText, so the width
 * tested for a tool tip is the width the text is elided to. Setters ignore out-of-range indexes,
 * and panelTextRect returns an empty rectangle for them.
 */
#include "status_panels.h"

#include "ui_font.h"

#include <QHelpEvent>
#include <QToolTip>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Room between a panel's edges and its text.
constexpr int kTextMargin = 3;

// The marks that set, embed, override or isolate a writing direction.
bool isDirectionMark(char16_t c) {
    // U+061C, U+200E and U+200F are single direction marks; 0x202A to 0x202E are the embeddings,
    // overrides and their pop; 0x2066 to 0x2069 are the isolates and their pop.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isLineBreak(char16_t c) {
    // Tab, vertical tab, form feed, NEL and the Unicode line and paragraph separators count here
    // along with CR and LF, so each of them turns into one blank.
    return c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

// Example: "a\r\nb" keeps 'a', skips the CR because an LF follows, turns the LF into a blank and
// keeps 'b', giving "a b". A lone "\r" also gives one blank. Any other character of category
// Other_Control, and every direction mark, is dropped without a blank.
QString Panel_Line(const QString& text) {
    QString line;
    // The result is never longer than the input, because each character adds at most one.
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Only a CR directly followed by LF is skipped, so that the pair yields one blank instead
        // of two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            continue;  // CR LF is one break
        }
        // Tested before the control category, because CR, LF, tab and the like are also
        // Other_Control and would otherwise be dropped instead of blanked.
        if (isLineBreak(c)) {
            line += u' ';
        } else if (!isDirectionMark(c) && text.at(i).category() != QChar::Other_Control) {
            line += text.at(i);
        }
    }
    return line;
}

StatusPanels::StatusPanels(const QString& objectName, QWidget* parent) : QStatusBar(parent) {
    setObjectName(objectName);
    // Without the size grip nothing is drawn in the corner, so the last panel can run to the bar's
    // right edge.
    setSizeGripEnabled(false);
    setFont(uiFont(kStatusTextPx));
}

// The widths before `index` are summed to find its left edge x. Example: widths 100 and 150 in a
// 400-px bar give the last panel max(150, 400 - 100) = 300; in a 200-px bar it keeps 150 and runs
// past the edge. The index is not checked here; panelTextRect checks it first.
int StatusPanels::drawnWidth(int index) const {
    int x = 0;
    for (int i = 0; i < index; ++i) {
        x += m_panels[i].width;
    }
    return index + 1 == m_panels.size() ? std::max(m_panels[index].width, width() - x) : m_panels[index].width;
}

QRect StatusPanels::panelTextRect(int index) const {
    if (index < 0 || index >= m_panels.size()) {
        return {};
    }
    // The left edge is found the same way as in drawnWidth: the sum of the widths of the panels
    // before it.
    int x = 0;
    for (int i = 0; i < index; ++i) {
        x += m_panels[i].width;
    }
    // Inset by kTextMargin on both sides. Example: a panel at x = 100, drawn 150 wide, gets a text
    // rectangle from x = 103 that is 144 wide.
    return QRect(x, 0, drawnWidth(index), height()).adjusted(kTextMargin, 0, -kTextMargin, 0);
}

bool StatusPanels::panelTextFits(int index) const {
    // Measures the one-line form in the bar's font, as paintEvent does. A text exactly as wide as
    // the area counts as fitting, so it is neither elided nor given a tool tip.
    return fontMetrics().horizontalAdvance(shownText(index)) <= panelTextRect(index).width();
}

bool StatusPanels::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The whole text of the panel under the mouse, when it is cut short.
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (int i = 0; i < panelCount(); ++i) {
            // The margins are added back, so the hit area is the panel's whole drawn width,
            // including the few pixels beside its separator.
            if (panelTextRect(i).adjusted(-kTextMargin, 0, kTextMargin, 0).contains(at)) {
                if (panelTextFits(i)) {
                    QToolTip::hideText();
                } else {
                    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shownText(i), this);
                }
                // True is returned for every tool-tip event, including a point past all panels, so
                // QStatusBar's own tool-tip handling never runs.
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QStatusBar::event(event);
}

// A new panel goes to the right of the others, with empty text and not dimmed.
void StatusPanels::addPanel(int width, Qt::Alignment alignment) {
    m_panels.append({width, alignment, {}, false});
    update();
}

void StatusPanels::setPanelText(int index, const QString& text) {
    // Comparing against the stored text first means setting the same text again triggers no
    // repaint.
    if (index >= 0 && index < m_panels.size() && m_panels[index].text != text) {
        m_panels[index].text = text;
        update();
    }
}

void StatusPanels::setPanelDimmed(int index, bool dimmed) {
    if (index >= 0 && index < m_panels.size() && m_panels[index].dimmed != dimmed) {
        m_panels[index].dimmed = dimmed;
        update();
    }
}

void StatusPanels::setPanelWidth(int index, int width) {
    if (index >= 0 && index < m_panels.size() && m_panels[index].width != width) {
        m_panels[index].width = width;
        update();
    }
}

// The width of 200 only matters where the layout asks for it; the height leaves 8 px around one
// line of the font.
QSize StatusPanels::sizeHint() const { return {200, fontMetrics().height() + 8}; }

void StatusPanels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The bar paints itself completely, so it fills its background with the palette's window brush
    // before drawing the panels.
    painter.fillRect(rect(), option.palette.window());
    for (int i = 0; i < panelCount(); ++i) {
        const QRect textArea = panelTextRect(i);
        painter.setPen(option.palette.color(QPalette::Mid));
        // Each panel after the first gets a separator line at its left edge, 3 px in from the top
        // and 4 px in from the bottom.
        if (i > 0) {
            const int left = textArea.left() - kTextMargin;
            painter.drawLine(QPoint(left, 3), QPoint(left, height() - 4));
        }
        painter.setPen(
            option.palette.color(m_panels[i].dimmed ? QPalette::Disabled : QPalette::Current, QPalette::WindowText));
        // The text is elided at the right to the text area's width, and vertical centring is added
        // to the panel's own alignment.
        painter.drawText(textArea, int(m_panels[i].alignment | Qt::AlignVCenter),
                         fontMetrics().elidedText(shownText(i), Qt::ElideRight, textArea.width()));
    }
}
