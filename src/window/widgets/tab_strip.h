#pragma once

#include <QColor>
#include <QRegion>
#include <QStyleOptionTab>
#include <QTabBar>

#include <memory>
#include <optional>
#include <vector>

// A tab bar whose tab pictures can be switched at little cost: the poll
// blinks a picture every few seconds, and a switch then paints only the
// picture's own rectangle. What the tabs show otherwise is worked out once
// and reused while nothing changes: the shortened (elided) tab texts are not
// measured again at every paint, and a paint that does not reach a tab's
// text leaves the text out instead of laying it out for nothing.
class TabStrip final : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // The icon to give the tab so that its picture can be switched later:
    // it shows `icon` (a null icon gives a null icon).
    QIcon switchable(int index, const QIcon& icon);
    // Shows another picture on a tab given a switchable icon, painting only
    // the picture's rectangle again. False when the tab has no such icon or
    // `icon` is null: then the tab's icon is to be set.
    bool switchPicture(int index, const QIcon& icon);
    // Where the tab's picture is drawn (empty without a picture), as the
    // style draws it.
    QRect pictureRect(int index) const;

    // How often the tab texts were measured (for the tests).
    int measuredTexts() const { return m_measured; }

protected:
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void tabLayoutChange() override;

private:
    void forget() const;

    // What a tab's option was built from, as far as it can change without
    // an event to the bar (hover, press, focus, font, style and palette come
    // with one, and any event but a paint forgets everything).
    struct Source {
        QString text;
        QRect rect;
        qint64 icon = 0;
        QColor textColor;
        QSize iconSize;
        bool current = false;
        bool enabled = false;
        bool active = false;
        bool focus = false;
        bool operator==(const Source&) const = default;
    };
    Source sourceOf(int index) const;

    struct Measured {
        Source source;
        QStyleOptionTab option;
        QRect textRect;
        std::optional<QRect> picture;
    };
    mutable std::vector<std::optional<Measured>> m_measuredTabs;
    // The picture a tab shows; its icon draws whatever this holds.
    std::vector<std::shared_ptr<QIcon>> m_pictures;
    std::optional<QRegion> m_painting;
    mutable int m_measured = 0;
};
