/*
 * Places child widgets on a grid whose columns and rows are bands of fixed pixels or percentages
 * of the space the pixel bands leave. Each added widget is stored as an Item with its cell, span,
 * alignment and margin; place turns that into a rectangle from the current band edges. Every
 * change to the bands, to the margin or to the panel's size calls relayout, which drops items
 * whose widget is gone and places the rest again.
 */
#include "grid_panel.h"

#include <QResizeEvent>

#include <cmath>

// Equal percent bands: 4 gives four bands of 25 each.
QList<GridPanel::Band> GridPanel::equal(int count) { return QList<Band>(count, percent(100.0 / count)); }

GridPanel::GridPanel(QWidget* parent) : QWidget(parent) {
    m_columns = equal(1);
    m_rows = equal(1);
}

GridPanel::GridPanel(const QString& objectName, QList<Band> columns, QList<Band> rows, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns)), m_rows(std::move(rows)) {
    setObjectName(objectName);
}

void GridPanel::setColumns(QList<Band> columns) {
    m_columns = std::move(columns);
    relayout();
}

void GridPanel::setRows(QList<Band> rows) {
    m_rows = std::move(rows);
    relayout();
}

void GridPanel::setRowValues(const QList<double>& values) {
    // Only the values change; a band's kind stays, and values beyond the shorter list are ignored.
    for (qsizetype i = 0; i < m_rows.size() && i < values.size(); ++i) {
        m_rows[i].value = values[i];
    }
    relayout();
}

void GridPanel::setCellMargin(int margin) {
    m_cellMargin = margin;
    relayout();
}

void GridPanel::addWidget(QWidget* widget, int row, int column, int rowSpan, int columnSpan, Qt::Alignment alignment,
                          int margin) {
    if (widget->parentWidget() != this) {
        widget->setParent(this);
    }
    // A negative margin means the panel's cell margin (see place).
    m_items.append({widget, row, column, rowSpan, columnSpan, alignment, margin});
    // A child's place depends only on its own cells: the others stay put.
    place(m_items.constLast());
}

// Returns one more edge than there are bands, starting at 0. Percent bands share what the pixels
// leave in proportion to their values, so they need not add up to 100: bands of 80 px and 100%
// over 300 px give edges 0, 80, 300. When the pixel bands exceed the length, the percent bands get
// zero width.
QList<int> GridPanel::edges(const QList<Band>& bands, int length) {
    double fixed = 0;
    double percents = 0;
    for (const Band& band : bands) {
        (band.kind == Band::Pixels ? fixed : percents) += band.value;
    }
    const double rest = std::max(0.0, length - fixed);
    QList<int> result{0};
    double position = 0;
    for (const Band& band : bands) {
        if (band.kind == Band::Pixels) {
            position += band.value;
        } else if (percents > 0) {
            position += rest * band.value / percents;
        }
        // The running position is rounded, not each width, so rounding errors do not add up along
        // the bands.
        result.append(int(std::lround(position)));
    }
    return result;
}

QRect GridPanel::cellRect(int row, int column, int rowSpan, int columnSpan) const {
    const QList<int> x = edges(m_columns, width());
    const QList<int> y = edges(m_rows, height());
    // Spans are cut at the grid's end; a cell that starts past the last band gives an empty
    // rectangle.
    const int lastColumn = std::min<int>(column + columnSpan, m_columns.size());
    const int lastRow = std::min<int>(row + rowSpan, m_rows.size());
    if (column >= lastColumn || row >= lastRow) {
        return {};
    }
    // QRect's right and bottom are inclusive, hence the minus one.
    return QRect(QPoint(x[column], y[row]), QPoint(x[lastColumn] - 1, y[lastRow] - 1));
}

void GridPanel::relayout() {
    m_items.removeIf([](const Item& item) { return item.widget.isNull(); });
    for (const Item& item : std::as_const(m_items)) {
        place(item);
    }
}

void GridPanel::place(const Item& item) const {
    const int margin = item.margin < 0 ? m_cellMargin : item.margin;
    QRect area =
        cellRect(item.row, item.column, item.rowSpan, item.columnSpan).adjusted(margin, margin, -margin, -margin);
    if (item.alignment) {
        // An aligned widget takes its sizeHint, bounded by the area; the expansion to zero guards
        // against an area that the margins made negative.
        const QSize size = item.widget->sizeHint().boundedTo(area.size()).expandedTo(QSize(0, 0));
        int x = area.left();
        if (item.alignment & Qt::AlignRight) {
            x = area.right() + 1 - size.width();
        } else if (item.alignment & Qt::AlignHCenter) {
            x = area.left() + (area.width() - size.width()) / 2;
        }
        int y = area.top();
        if (item.alignment & Qt::AlignBottom) {
            y = area.bottom() + 1 - size.height();
        } else if (item.alignment & Qt::AlignVCenter) {
            y = area.top() + (area.height() - size.height()) / 2;
        }
        area = QRect(QPoint(x, y), size);
    }
    item.widget->setGeometry(area);
}

QSize GridPanel::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const Band& band : m_columns) {
        width += band.kind == Band::Pixels ? int(band.value) : 0;
    }
    for (const Band& band : m_rows) {
        height += band.kind == Band::Pixels ? int(band.value) : 0;
    }
    // Only pixel bands count, at least 40 × 20; percent bands add nothing.
    return {std::max(width, 40), std::max(height, 20)};
}

QSize GridPanel::minimumSizeHint() const { return {0, 0}; }

void GridPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Percent bands depend on the size, so every child is placed again.
    relayout();
}
