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
// text leaves the text out instead of laying it out for nothing. The few
// pictures a blink switches between are kept as the window showed them,
// with what lay beneath, and shown again without the style drawing the tab.
class TabStrip final : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // The icon to give the tab so that its picture can be switched later:
    // it shows `icon` (a null icon gives a null icon).
    QIcon switchable(int index, const QIcon& icon);
    // Shows another picture on a tab given a switchable icon, painting only
    // the picture's rectangle again, at once or (`paintLater`) with the next
    // paintSwitched(). False when the tab has no such icon or `icon` is null:
    // then the tab's icon is to be set.
    bool switchPicture(int index, const QIcon& icon, bool paintLater = false);
    // Paints the pictures switched with `paintLater` since the last call.
    void paintSwitched();
    // Where the tab's picture is drawn (empty without a picture), as the
    // style draws it.
    QRect pictureRect(int index) const;

    // How often the tab texts were measured (for the tests).
    int measuredTexts() const { return m_measured; }
    // How often the style drew a tab for a paint of its picture alone.
    int picturesDrawn() const { return m_picturesDrawn; }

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
    QRegion m_switchedUnpainted;
    mutable int m_measured = 0;

    // A tab's picture rectangle as the window showed it with one picture.
    struct KeptPicture {
        int tab = -1;
        qint64 picture = 0;
        Source source;
        QImage beneath;
        QImage shown;
    };
    static constexpr std::size_t kKeptPictures = 4;
    mutable std::vector<KeptPicture> m_kept;
    int m_picturesDrawn = 0;
    // The tab whose picture rectangle is all that `region` holds.
    std::optional<int> pictureOnly(const QRegion& region) const;
};
