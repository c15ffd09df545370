#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A panel whose children sit in the cells of a grid. Each row and column is
// either a fixed number of pixels or a percentage of the space the fixed ones
// leave (percentages are taken relative to their sum). A cell keeps its space
// when its control is hidden. A child fills its cells unless it was added
// with an alignment; then it keeps its own size hint inside them.
class GridPanel : public QWidget {
    Q_OBJECT
public:
    struct Band {
        enum Kind { Percent, Pixels };
        Kind kind = Percent;
        double value = 0;
    };
    static Band percent(double value) { return {Band::Percent, value}; }
    static Band pixels(int value) { return {Band::Pixels, double(value)}; }
    // `count` columns or rows sharing the space equally.
    static QList<Band> equal(int count);

    explicit GridPanel(QWidget* parent = nullptr);
    GridPanel(const QString& objectName, QList<Band> columns, QList<Band> rows, QWidget* parent = nullptr);

    void setColumns(QList<Band> columns);
    void setRows(QList<Band> rows);
    // Changes the values of the rows, keeping their kinds.
    void setRowValues(const QList<double>& values);
    const QList<Band>& rows() const { return m_rows; }
    const QList<Band>& columns() const { return m_columns; }

    // Empty space kept around every child inside its cells.
    void setCellMargin(int margin);

    // `margin` -1 takes the panel's cell margin.
    void addWidget(QWidget* widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                   Qt::Alignment alignment = {}, int margin = -1);

    // The rectangle of a cell in the panel's coordinates, before margins.
    QRect cellRect(int row, int column, int rowSpan = 1, int columnSpan = 1) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        int row, column, rowSpan, columnSpan;
        Qt::Alignment alignment;
        int margin;
    };
    // Edge positions (count + 1 values) of the bands along `length` pixels.
    static QList<int> edges(const QList<Band>& bands, int length);
    void relayout();
    void place(const Item& item) const;

    QList<Band> m_columns;
    QList<Band> m_rows;
    QList<Item> m_items;
    int m_cellMargin = 0;
};
