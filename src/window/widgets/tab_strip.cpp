/*
 * Extends a tab bar with two caches and switchable tab pictures. initStyleOption keeps each tab's
 * built style option and text rectangle, keyed on a Source snapshot, and reuses them while the
 * Source is unchanged. A switchable icon wraps a QIcon holder that it shares with m_pictures, so
 * switchPicture only replaces the holder's contents and repaints pictureRect. paintEvent
 * recognises a paint whose region is exactly one such rectangle and replays earlier pixels when
 * the picture, the tab's Source and the pixels beneath all match. Every non-paint event, layout
 * change, insertion and removal drops the measurements and the kept pixels.
 */
#include "tab_strip.h"

#include "paint_target.h"

#include <QIconEngine>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionTab>

#include <utility>

namespace {

// An icon that draws the picture its holder holds now: the tab keeps one
// icon, and a switch of pictures changes no tab.
class SwitchedIcon final : public QIconEngine {
public:
    // The holder is shared with the strip's m_pictures entry, so assigning a new QIcon there
    // changes what this engine draws.
    explicit SwitchedIcon(std::shared_ptr<QIcon> shown) : m_shown(std::move(shown)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        m_shown->paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return m_shown->pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // `size` arrives in device pixels and is divided back to logical size. Example: 32×32 at
        // scale 2 asks the held icon for 16×16 at scale 2.
        const QSize logical(qRound(size.width() / scale), qRound(size.height() / scale));
        return m_shown->pixmap(logical, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return m_shown->actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return m_shown->availableSizes(mode, state);
    }
    bool isNull() override { return m_shown->isNull(); }
    QString key() const override { return QStringLiteral("switched"); }
    // A clone shares the same holder, so every copy of the icon switches together.
    QIconEngine* clone() const override { return new SwitchedIcon(m_shown); }

private:
    std::shared_ptr<QIcon> m_shown;
};

// Room around a text for the parts of letters that reach beyond it.
constexpr int kTextOverhang = 4;

}  // namespace

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent) {}

// The per-tab slots are emptied but the vector keeps its length; the picture holders are left
// untouched.
void TabStrip::forget() const {
    for (auto& measured : m_measuredTabs) {
        measured.reset();
    }
    m_kept.clear();
}

// The icon's cache key belongs to the tab's own icon object, which switchPicture leaves in place,
// so a switch does not invalidate the measured option.
TabStrip::Source TabStrip::sourceOf(int index) const {
    return {tabText(index),
            tabRect(index),
            tabIcon(index).cacheKey(),
            tabTextColor(index),
            iconSize(),
            index == currentIndex(),
            isEnabled() && isTabEnabled(index),
            isActiveWindow(),
            hasFocus()};
}

void TabStrip::initStyleOption(QStyleOptionTab* option, int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= count()) {
        QTabBar::initStyleOption(option, tabIndex);
        return;
    }
    // Grows the vector with empty slots when tabs were added, so `tabIndex` is always a valid
    // slot.
    m_measuredTabs.resize(std::size_t(count()));
    std::optional<Measured>& measured = m_measuredTabs[std::size_t(tabIndex)];
    const Source source = sourceOf(tabIndex);
    // The base class runs only when the slot is empty or any field of the Source differs;
    // otherwise the stored option is copied out, and the measure count is unchanged.
    if (!measured || measured->source != source) {
        // The base class measures and shortens the text: the costly part.
        ++m_measured;
        QTabBar::initStyleOption(option, tabIndex);
        measured = Measured{source, *option, style()->subElementRect(QStyle::SE_TabBarTabText, option, this), {}};
    } else {
        *option = measured->option;
    }
    // Text that this paint does not reach would be laid out only to be clipped.
    if (m_painting && !m_painting->intersects(measured->textRect.adjusted(-kTextOverhang, -kTextOverhang,
                                                                          kTextOverhang, kTextOverhang))) {
        // Applies only while paintEvent has set m_painting. The text is kept if the painted region
        // touches the text rectangle grown by 4 px on each side.
        option->text.clear();
    }
}

QRect TabStrip::pictureRect(int index) const {
    QStyleOptionTab option;
    // Called first so that a tab with an icon has a filled slot, which the lookup below relies on.
    initStyleOption(&option, index);
    if (option.icon.isNull()) {
        return {};
    }
    std::optional<Measured>& measured = m_measuredTabs[std::size_t(index)];
    // The result is stored in the measured slot, so it is recomputed only after that slot is
    // dropped.
    if (measured->picture) {
        return *measured->picture;
    }
    // Asked of the style: the label drawn with two different pictures of the
    // same size differs exactly where the picture goes.
    const QRect tab = option.rect;
    // The test pictures are as large as the icon actually draws at the option's icon size, or
    // 16×16 when none is set.
    const QSize size = option.icon.actualSize(option.iconSize.isValid() ? option.iconSize : QSize(16, 16));
    option.text.clear();
    // Text and focus mark are left out, so the label drawing holds only the picture.
    option.state &= ~QStyle::State_HasFocus;
    // Draws the label with a solid-colour picture onto a transparent image the size of the tab,
    // translated into the tab's own coordinates.
    const auto drawn = [&](Qt::GlobalColor colour) {
        QPixmap picture(size);
        picture.fill(colour);
        option.icon = QIcon(picture);
        QImage image(tab.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-tab.topLeft());
        style()->drawControl(QStyle::CE_TabBarTabLabel, &option, &painter, this);
        return image;
    };
    const QImage dark = drawn(Qt::black);
    const QImage light = drawn(Qt::white);
    QRect found;
    // The rectangle is the union of all pixels that differ between the black and white drawings.
    // Example: differences spanning x 6 to 21 and y 4 to 19 give (6, 4, 16×16), which is then
    // grown by 1 px, moved to widget coordinates and clipped to the tab. If no pixel differs, the
    // whole tab rectangle is used.
    for (int y = 0; y < dark.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(dark.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(light.constScanLine(y));
        for (int x = 0; x < dark.width(); ++x) {
            if (a[x] != b[x]) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    // A pixel's worth of room for drawing at fractional scales.
    measured->picture = found.isEmpty() ? tab : found.translated(tab.topLeft()).adjusted(-1, -1, 1, 1) & tab;
    return *measured->picture;
}

QIcon TabStrip::switchable(int index, const QIcon& icon) {
    if (index < 0 || index >= count()) {
        return icon;
    }
    // Sized to the current tab count, so that `index` has a slot.
    m_pictures.resize(std::size_t(count()));
    std::shared_ptr<QIcon>& shown = m_pictures[std::size_t(index)];
    // A null icon empties the slot, so a later switchPicture for this tab returns false.
    if (icon.isNull()) {
        shown.reset();
        return {};
    }
    shown = std::make_shared<QIcon>(icon);
    // The caller sets this wrapped icon on the tab; later switches only change the shared holder
    // behind it.
    return QIcon(new SwitchedIcon(shown));
}

bool TabStrip::switchPicture(int index, const QIcon& icon, bool paintLater) {
    // Refused when the tab never received a non-null switchable icon, or when `icon` is null.
    if (index < 0 || std::size_t(index) >= m_pictures.size() || !m_pictures[std::size_t(index)] || icon.isNull()) {
        return false;
    }
    *m_pictures[std::size_t(index)] = icon;
    if (paintLater) {
        // Collected here, and handed to update() by paintSwitched as a single region.
        m_switchedUnpainted += pictureRect(index);
    } else {
        update(pictureRect(index));
    }
    return true;
}

void TabStrip::paintSwitched() {
    if (!m_switchedUnpainted.isEmpty()) {
        // std::exchange empties the pending region in the same step that hands it to update().
        update(std::exchange(m_switchedUnpainted, {}));
    }
}

std::optional<int> TabStrip::pictureOnly(const QRegion& region) const {
    // Only a region made of one rectangle can qualify. The first tab with a holder whose picture
    // rectangle equals that rectangle is returned.
    if (region.rectCount() != 1) {
        return std::nullopt;
    }
    for (int index = 0; index < count() && std::size_t(index) < m_pictures.size(); ++index) {
        if (m_pictures[std::size_t(index)] && region.boundingRect() == pictureRect(index)) {
            return index;
        }
    }
    return std::nullopt;
}

void TabStrip::paintEvent(QPaintEvent* event) {
    // A blink: the picture's rectangle, shown before with the same picture
    // over the same pixels, is shown again as it was.
    const std::optional<int> tab = pictureOnly(event->region());
    std::optional<PaintTarget> target;
    KeptPicture kept;
    // Only a paint of one picture rectangle looks for a paint target. Without a target, the paint
    // takes the normal path and nothing is kept.
    if (tab) {
        QPainter probe(this);
        target = paintTargetOf(probe, event->region().boundingRect());
    }
    if (target) {
        // A replay needs four matches: the same tab, the same picture's cache key, the same
        // Source, and the same pixels beneath before drawing.
        kept = {*tab, m_pictures[std::size_t(*tab)]->cacheKey(), sourceOf(*tab), target->pixels(), {}};
        for (const KeptPicture& known : m_kept) {
            if (known.tab == kept.tab && known.picture == kept.picture && known.source == kept.source &&
                known.beneath == kept.beneath) {
                QPainter painter(this);
                // The stored pixels are drawn at the region's top-left, and the style's drawing is
                // skipped entirely.
                painter.drawImage(event->region().boundingRect().topLeft(), known.shown);
                return;
            }
        }
    }
    // Set only for the length of the base paint, so initStyleOption can leave out text this paint
    // does not reach.
    m_painting = event->region();
    QTabBar::paintEvent(event);
    m_painting.reset();
    if (target) {
        ++m_picturesDrawn;
        // The pixels after drawing are recorded with the target's device pixel ratio, so a replay
        // draws them at the same size.
        kept.shown = target->pixels();
        kept.shown.setDevicePixelRatio(target->image->devicePixelRatio());
        // At most kKeptPictures entries are kept; the oldest is dropped first.
        if (m_kept.size() == kKeptPictures) {
            m_kept.erase(m_kept.begin());
        }
        m_kept.push_back(std::move(kept));
    }
}

bool TabStrip::event(QEvent* event) {
    // Hover, press, focus, font, style and palette changes all reach the bar as events, so every
    // event except a paint clears both caches.
    if (event->type() != QEvent::Paint) {
        forget();
    }
    return QTabBar::event(event);
}

void TabStrip::tabInserted(int index) {
    // Inserting a tab shifts every later index, so both caches are dropped. count() already
    // includes the new tab, so m_pictures is first sized to the old count, and then an empty
    // holder is inserted at `index` so later holders stay with their tabs.
    m_measuredTabs.clear();
    m_kept.clear();
    m_pictures.resize(std::size_t(count() - 1));
    m_pictures.insert(m_pictures.begin() + index, nullptr);
    QTabBar::tabInserted(index);
}

void TabStrip::tabRemoved(int index) {
    m_measuredTabs.clear();
    m_kept.clear();
    // The check skips tabs that lie beyond the holder vector, which m_pictures may not have grown
    // to cover.
    if (std::size_t(index) < m_pictures.size()) {
        m_pictures.erase(m_pictures.begin() + index);
    }
    QTabBar::tabRemoved(index);
}

void TabStrip::tabLayoutChange() {
    // A layout change can move tab rectangles and shorten texts, so everything measured is dropped
    // before the base class relays out the tabs.
    forget();
    QTabBar::tabLayoutChange();
}
