#include "band_paint.h"
#include "grid_panel.h"
#include "helpers.h"
#include "pad_button.h"
#include "page_control.h"
#include "paint_recorder.h"
#include "paint_target.h"
#include "painted_value.h"
#include "rollup_panel.h"
#include "seek_bar.h"
#include "status_panels.h"
#include "switch_button.h"
#include "tab_strip.h"
#include "window_images.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionTabWidgetFrame>
#include <QTest>
#include <QToolButton>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Counts the paints it gets and the region of the last one.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    QRegion last;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        last = event->region();
    }
};

// The window as it is on the screen (its backing store), not painted anew.
QImage onScreen(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

// Where two pictures of the same size differ.
QRect differences(const QImage& a, const QImage& b) {
    QRect found;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

QIcon filledIcon(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The threads of this process just now.
int threadCount() { return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// Tabs that paint their pane's frame as QTabWidget does, in one go.
class OneGoTabs : public PageControl {
public:
    using PageControl::PageControl;

protected:
    void paintEvent(QPaintEvent* event) override { QTabWidget::paintEvent(event); }
};

// Counts how often its size hint is asked for.
class HintCounter : public QLabel {
public:
    using QLabel::QLabel;
    mutable int asked = 0;
    QSize sizeHint() const override {
        ++asked;
        return QLabel::sizeHint();
    }
};

// Tabs of two pages drawn in `look`, the first with three pictures to
// switch between; not shown yet.
std::unique_ptr<PageControl> styledTabs(QStyle* look) {
    auto tabs = std::make_unique<PageControl>(
        u"scGPPC_Main"_s, QList<QIcon>{filledIcon(Qt::red), filledIcon(Qt::green), filledIcon(Qt::blue)});
    tabs->setStyle(look);
    tabs->tabBar()->setStyle(look);
    tabs->addPage(new QWidget, u"Control"_s, 0);
    tabs->addPage(new QWidget, u"Settings"_s, 0);
    tabs->resize(240, 120);
    return tabs;
}

// The palette key and colour group of each button bevel drawn.
class BevelKeys : public QProxyStyle {
public:
    BevelKeys() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}
    mutable QList<std::pair<qint64, QPalette::ColorGroup>> drawn;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelButtonCommand) {
            drawn.append({option->palette.cacheKey(), option->palette.currentColorGroup()});
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

class TestWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These two come first: what they look for stays once any test has
    // caused it (loaded image plugins, Qt's fill threads).

    // The program's pictures are read by Qt's own PNG reader: no image
    // format plugin is loaded for them.
    void picturesLoadNoImagePlugin() {
        const QIcon icon = App_Icon();
        const QList<QIcon> tabs = IL_PC();
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(256, 256)});
        QCOMPARE(tabs.size(), 5);
        for (const QIcon& tab : tabs) {
            QCOMPARE(tab.availableSizes(), QList<QSize>{QSize(16, 16)});
        }
        QFile maps(u"/proc/self/maps"_s);
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("/imageformats/"));
    }

    // The tab pane's frame looks as QTabWidget paints it, and painting it
    // starts no thread (Fusion's see-through edge on a tall pane would start
    // Qt's fill threads, one per core).
    void tabPaneFrameStaysOnThePaintingThread() {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
        QVERIFY(fusion);
        const auto picture = [&](PageControl& tabs) {
            tabs.setStyle(fusion.get());
            tabs.tabBar()->setStyle(fusion.get());
            tabs.addPage(new QWidget, u"Control"_s, 0);
            tabs.addPage(new QWidget, u"Settings"_s, 1);
            tabs.resize(431, 600);
            tabs.show();
            if (!QTest::qWaitForWindowExposed(&tabs)) {
                return QImage();
            }
            return tabs.grab().toImage();
        };
        PageControl banded(u"scGPPC_Main"_s, {filledIcon(Qt::red), filledIcon(Qt::green)});
        const int threadsBefore = threadCount();
        const QImage inBands = picture(banded);
        QVERIFY(!inBands.isNull());
        QVERIFY(threadCount() <= threadsBefore);
        OneGoTabs oneGo(u"scGPPC_Main"_s, {filledIcon(Qt::red), filledIcon(Qt::green)});
        QCOMPARE(inBands, picture(oneGo));
    }

    // In bands the frame has every pixel it has in one go, at any density
    // (a pen of two device pixels reaches out of the frame's rectangle), also
    // where only part of it is painted again; bands beside that part are not
    // drawn at all (a blink of the tab picture above the pane draws none).
    void bandsPaintTheSamePixels_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRegion>("exposed");
        QTest::addColumn<int>("bandsDrawn");
        const QRegion whole(0, 0, 431, 600);
        QTest::newRow("1x") << 1.0 << whole << 18;
        QTest::newRow("1.5x") << 1.5 << whole << 28;
        QTest::newRow("2x") << 2.0 << whole << 36;
        QTest::newRow("tab picture above the pane") << 1.0 << QRegion(11, 2, 18, 18) << 0;
        QTest::newRow("seek bar inside the pane") << 1.0 << QRegion(6, 500, 419, 11) << 2;
        QTest::newRow("pane's top edge, 2x") << 2.0 << QRegion(0, 20, 431, 8) << 1;
        QTest::newRow("two places") << 1.5 << (QRegion(0, 30, 10, 5) + QRegion(420, 580, 11, 8)) << 2;
    }
    void bandsPaintTheSamePixels() {
        QFETCH(double, ratio);
        QFETCH(QRegion, exposed);
        QFETCH(int, bandsDrawn);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
        QVERIFY(fusion);
        QStyleOptionTabWidgetFrame option;
        option.rect = QRect(3, 25, 425, 560);
        option.palette = fusion->standardPalette();
        int drawn = 0;
        const auto picture = [&](bool banded) {
            QImage image(QSize(431, 600) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setClipRegion(exposed);
            const auto frame = [&]() {
                ++drawn;
                fusion->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter);
            };
            banded ? paintInBands(painter, option.rect, exposed, frame) : frame();
            return image;
        };
        const QImage inBands = picture(true);
        QCOMPARE(drawn, bandsDrawn);
        QCOMPARE(inBands, picture(false));
    }

    // Adding a child places only that child: the children added before are
    // not measured again.
    void gridPlacesOnlyTheAddedChild() {
        GridPanel grid(u"grid"_s, GridPanel::equal(2), GridPanel::equal(6));
        grid.resize(200, 300);
        auto* first = new HintCounter(u"first"_s);
        grid.addWidget(first, 0, 0, 1, 1, Qt::AlignCenter);
        for (int row = 1; row < 6; ++row) {
            grid.addWidget(new QLabel(u"more"_s), row, 1, 1, 1, Qt::AlignLeft);
        }
        QCOMPARE(first->asked, 1);
        const QRect placed = first->geometry();
        grid.resize(200, 301);
        grid.resize(200, 300);
        QCOMPARE(first->geometry(), placed);
    }

    // The switch helpers of the core work through the switch's checked state,
    // and its change signal fires only when the state really changes.
    void switchReportsOnlyRealChanges() {
        SwitchButton sw;
        QSignalSpy toggled(&sw, &SwitchButton::toggled);
        Str_To_Switch(&sw, u"On"_s, 0);
        Str_To_Switch(&sw, u"On"_s, 0);
        Str_To_Switch(&sw, u""_s, 0);  // anything but "Off" is on
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(Switch_To_Str(&sw, 0), u"On"_s);
        Str_To_Switch(&sw, u"Off"_s, 0);
        QCOMPARE(toggled.count(), 2);
        QCOMPARE(toggled.last().first().toBool(), false);

        sw.setEnabled(false);  // a disabled switch is set off
        sw.setChecked(true);
        Str_To_Switch(&sw, u"On"_s, 0);
        QVERIFY(!sw.isChecked());
    }

    // A title with line breaks or direction marks, as a player may send it,
    // shows in its panel as one line, drawn as if it had come without them.
    void statusPanelShowsOnePlainLine_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << u"Film\r\nPart Two"_s << u"Film Part Two"_s;
        QTest::newRow("LF") << u"Film\nPart Two"_s << u"Film Part Two"_s;
        QTest::newRow("tab, bell, escape") << u"Film\tPart\a\x1bTwo"_s << u"Film PartTwo"_s;
        QTest::newRow("line separator") << u"Film\u2028Part Two"_s << u"Film Part Two"_s;
        QTest::newRow("right-to-left override") << u"Film \u202Eowt traP\u202C."_s << u"Film owt traP."_s;
        QTest::newRow("right-to-left isolate") << u"(1) \u2067(2) x\u2069"_s << u"(1) (2) x"_s;
        QTest::newRow("right-to-left mark") << u"Film [2\u200F] (3)"_s << u"Film [2] (3)"_s;
    }
    void statusPanelShowsOnePlainLine() {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        StatusPanels bar(u"bar"_s);
        StatusPanels plain(u"plain"_s);
        for (StatusPanels* panels : {&bar, &plain}) {
            panels->addPanel(300, Qt::AlignLeft);
            panels->resize(300, panels->sizeHint().height());
        }
        bar.setPanelText(0, sent);
        plain.setPanelText(0, shown);
        QCOMPARE(bar.panelText(0), sent);
        QCOMPARE(bar.shownText(0), shown);
        QCOMPARE(bar.grab().toImage(), plain.grab().toImage());
    }

    void switchTogglesOnClick() {
        SwitchButton sw;
        sw.resize(sw.sizeHint());
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QSignalSpy toggled(&sw, &SwitchButton::toggled);
        QTest::mouseClick(&sw, Qt::LeftButton);
        QVERIFY(sw.isChecked());
        QTest::mouseClick(&sw, Qt::LeftButton);
        QVERIFY(!sw.isChecked());
        QCOMPARE(toggled.count(), 2);
    }

    // The pad's mode button keeps its mode in its Tag.
    void padButtonTagAndFocus() {
        PadButton button(u"scGPB_Switch"_s, u"Number"_s, nullptr);
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        Str_To_Switch(&button, u"On"_s, 1);
        QCOMPARE(button.tag(), 1);
        QCOMPARE(Switch_To_Str(&button, 1), u"On"_s);
        Str_To_Switch(&button, u"Off"_s, 1);
        QCOMPARE(Switch_To_Str(&button, 1), u"Off"_s);
    }

    // Held down it looks pressed; its own painter replaces the caption and
    // gets the area inside the frame.
    void padButtonHeldDownAndContent() {
        PadButton button(u"scB_Play"_s, u"Play"_s, nullptr);
        button.resize(80, 50);
        const QImage up = button.grab().toImage();
        button.setHeldDown(true);
        const QImage held = button.grab().toImage();
        QVERIFY(up != held);
        button.setHeldDown(false);
        QCOMPARE(button.grab().toImage(), up);

        QRect painted;
        button.setContentPainter([&painted](QPainter& painter, const QRect& area, const QStyleOptionButton&) {
            painted = area;
            painter.drawLine(area.topLeft(), area.bottomRight());
        });
        const QImage withGlyph = button.grab().toImage();
        QVERIFY(!painted.isEmpty());
        QVERIFY(button.rect().contains(painted));
        QVERIFY(withGlyph != up);
    }

    // Keys of one size share the bevel the style keeps per palette key,
    // also once the application's palette has been set (which gives every
    // widget a palette of its own); each keeps its own colour group.
    void padButtonsShareTheirBevel() {
        const QPalette before = QApplication::palette();
        QPalette colours = before;
        colours.setColor(QPalette::Button, QColor(0xcf, 0xc9, 0xc2));
        QApplication::setPalette(colours);
        BevelKeys style;
        PadButton first(u"scB_1"_s, u"1"_s, nullptr);
        PadButton second(u"scB_2"_s, u"2"_s, nullptr);
        PadButton off(u"scB_3"_s, u"3"_s, nullptr);
        off.setEnabled(false);
        for (PadButton* button : {&first, &second, &off}) {
            button->setStyle(&style);
            button->resize(81, 66);
            button->grab();
        }
        QApplication::setPalette(before);
        QCOMPARE(style.drawn.size(), 3);
        QCOMPARE(style.drawn[1].first, style.drawn[0].first);
        QCOMPARE(style.drawn[2].first, style.drawn[0].first);
        QCOMPARE(style.drawn[0].second, QPalette::Active);
        QCOMPARE(style.drawn[2].second, QPalette::Disabled);
    }

    void gridSharesSpaceByPercent_data() {
        QTest::addColumn<QList<double>>("percents");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("edges");

        QTest::newRow("sum 100") << QList<double>{13, 20, 5, 30, 15, 15, 2} << 1000
                                 << QList<int>{0, 130, 330, 380, 680, 830, 980, 1000};
        // Taken relative to their sum, so 101 still fills the panel exactly.
        QTest::newRow("sum 101") << QList<double>{18, 0, 8, 33, 23, 17, 2} << 505
                                 << QList<int>{0, 90, 90, 130, 295, 410, 495, 505};
        QTest::newRow("two rows") << QList<double>{0, 0, 0, 0, 90, 0, 10} << 200
                                  << QList<int>{0, 0, 0, 0, 0, 180, 180, 200};
    }
    void gridSharesSpaceByPercent() {
        QFETCH(QList<double>, percents);
        QFETCH(int, height);
        QFETCH(QList<int>, edges);
        GridPanel grid(u"grid"_s, GridPanel::equal(1), GridPanel::equal(7));
        grid.setRowValues(percents);
        grid.resize(100, height);
        for (int row = 0; row < 7; ++row) {
            const QRect cell = grid.cellRect(row, 0);
            QCOMPARE(cell.top(), edges[row]);
            QCOMPARE(cell.bottom() + 1, edges[row + 1]);
        }
    }

    // Pixel columns first, the rest by percent; a hidden child keeps its
    // cell; an aligned child keeps its own size.
    void gridMixesPixelsAndPercents() {
        GridPanel grid(u"grid"_s, {GridPanel::pixels(80), GridPanel::percent(100)},
                       {GridPanel::pixels(36), GridPanel::pixels(30), GridPanel::pixels(30)});
        grid.setCellMargin(0);
        auto* label = new QLabel(u"Players:"_s);
        auto* hidden = new QLabel(u"hidden"_s);
        auto* right = new QLabel(u"x"_s);
        grid.addWidget(label, 0, 0);
        grid.addWidget(hidden, 1, 1);
        grid.addWidget(right, 1, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
        grid.resize(431, 200);
        grid.show();
        hidden->hide();
        QCOMPARE(label->geometry(), QRect(0, 0, 80, 36));
        QCOMPARE(hidden->geometry(), QRect(80, 36, 351, 30));
        QCOMPARE(grid.cellRect(2, 1), QRect(80, 66, 351, 30));
        QCOMPARE(right->geometry().right(), 430);
        QCOMPARE(right->geometry().top(), 36);
        QCOMPARE(right->size(), right->sizeHint().boundedTo(QSize(351, 60)));
    }

    void seekBarReportsReleases() {
        SeekBar bar;
        bar.setRange(0, 100);
        bar.resize(200, 16);
        QSignalSpy released(&bar, &SeekBar::released);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(50, 8));
        QTest::mouseRelease(&bar, Qt::RightButton, {}, QPoint(250, 8));
        QCOMPARE(released.count(), 2);
        QCOMPARE(released[0][0].value<Qt::MouseButton>(), Qt::LeftButton);
        QCOMPARE(released[0][1].toInt(), 50);
        QCOMPARE(released[1][0].value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(released[1][1].toInt(), 250);

        bar.setPosition(125);  // held within the range
        QCOMPARE(bar.value(), 100);
        bar.setPosition(-3);
        QCOMPARE(bar.value(), 0);
        bar.setText(u"00:30 of 02:00"_s);
        QCOMPARE(bar.text(), u"00:30 of 02:00"_s);
    }

    // The bar is drawn from a kept picture with its text on top: the window
    // shows exactly what the style's own progress bar shows.
    void seekBarLooksLikeAProgressBar_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPoint>("place");  // gradients round by where they are drawn
        QTest::addColumn<QImage::Format>("format");
        for (const QString& style : {u"Fusion"_s, u"Windows"_s}) {
            for (const int value : {0, 1, 37, 99, 100}) {
                QTest::addRow("%s, %d %%", qPrintable(style), value)
                    << style << value << u"00:30 of 02:00"_s << true << QPoint(3, 2) << QImage::Format_ARGB32_Premultiplied;
            }
            QTest::addRow("%s, no text", qPrintable(style))
                << style << 50 << QString() << true << QPoint(3, 2) << QImage::Format_ARGB32_Premultiplied;
            QTest::addRow("%s, disabled", qPrintable(style))
                << style << 50 << u"01:00 of 02:00"_s << false << QPoint(3, 2) << QImage::Format_ARGB32_Premultiplied;
            // A window on a 24-bit screen paints on an image without alpha.
            for (const int y : {677, 680, 683}) {
                QTest::addRow("%s, low in a 24-bit window %d", qPrintable(style), y)
                    << style << 33 << u"30:11 of 01:30:00"_s << true << QPoint(4, y) << QImage::Format_RGB32;
            }
        }
    }
    void seekBarLooksLikeAProgressBar() {
        QFETCH(QString, style);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QPoint, place);
        QFETCH(QImage::Format, format);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        // The same bar, painted by the progress bar itself.
        class PlainBar : public QProgressBar {
        public:
            using QProgressBar::QProgressBar;
            QString words;
            QString text() const override { return words; }
        };
        const auto picture = [&](QProgressBar& bar) {
            QWidget holder;
            holder.setStyle(look.get());
            bar.setParent(&holder);
            bar.setStyle(look.get());
            bar.setRange(0, 100);
            bar.setValue(value);
            bar.setAlignment(Qt::AlignCenter);
            bar.setEnabled(enabled);
            bar.setGeometry(QRect(place, QSize(301, 11)));
            holder.resize(310, place.y() + 14);
            // As the window's backing store is: an image the widgets paint on.
            QImage image(holder.size(), format);
            holder.render(&image);
            bar.setParent(nullptr);
            return image;
        };
        SeekBar seek;
        seek.setText(text);
        PlainBar plain;
        plain.words = text;
        const QImage expected = picture(plain);
        QCOMPARE(picture(seek), expected);
        QCOMPARE(picture(seek), expected);  // now from the kept picture
        QCOMPARE(seek.barsDrawn(), 1);
    }

    // New text alone draws only the text; what moves or reshapes the bar
    // draws the bar again.
    void seekBarDrawsItsBarOnlyWhenItChanges() {
        SeekBar bar;
        bar.setRange(0, 100);
        bar.resize(300, 20);
        QImage canvas(bar.size(), QImage::Format_ARGB32_Premultiplied);
        const auto draw = [&]() {
            canvas.fill(Qt::white);  // as the window beneath would be
            bar.render(&canvas);
        };
        bar.setPosition(10);
        draw();
        QCOMPARE(bar.barsDrawn(), 1);
        for (int second = 0; second < 20; ++second) {
            bar.setText(u"00:"_s + QString::number(10 + second) + u" of 02:00"_s);
            draw();
        }
        QCOMPARE(bar.barsDrawn(), 1);
        bar.setPosition(11);
        draw();
        QCOMPARE(bar.barsDrawn(), 2);
        bar.resize(320, 20);
        canvas = QImage(bar.size(), QImage::Format_ARGB32_Premultiplied);
        draw();
        QCOMPARE(bar.barsDrawn(), 3);
        bar.setEnabled(false);
        draw();
        QCOMPARE(bar.barsDrawn(), 4);
    }

    // A new position is painted with the window's next paint, together with
    // the new words of the same answer, not at once in a paint of its own.
    void seekBarPositionWaitsForTheWindowsPaint() {
        QWidget window;
        auto* bar = new SeekBar(&window);
        bar->setRange(0, 100);
        bar->setGeometry(0, 0, 300, 20);
        window.resize(300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bar->setPosition(10);
        QCoreApplication::processEvents();
        fixture::PaintRecorder painted(bar);
        bar->setText(u"00:10 of 02:00"_s);
        bar->setPosition(11);
        bar->setPosition(11);
        QCOMPARE(painted.paints, 0);
        QTRY_VERIFY(painted.paints > 0);
        QCOMPARE(bar->value(), 11);
    }

    // Pixels are read back only where a widget covers whole pixels: at a
    // fractional scale an edge inside a pixel would be put back blended.
    void paintTargetOnlyOnWholePixels_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("area");  // empty: none
        QTest::newRow("1x") << 1.0 << QRect(3, 5, 10, 4) << QRect(3, 5, 10, 4);
        QTest::newRow("2x") << 2.0 << QRect(3, 5, 10, 4) << QRect(6, 10, 20, 8);
        QTest::newRow("1.5x, even place") << 1.5 << QRect(2, 4, 10, 4) << QRect(3, 6, 15, 6);
        QTest::newRow("1.5x, edge inside a pixel") << 1.5 << QRect(3, 4, 10, 4) << QRect();
        QTest::newRow("outside the image") << 1.0 << QRect(95, 5, 10, 4) << QRect();
    }
    void paintTargetOnlyOnWholePixels() {
        QFETCH(qreal, scale);
        QFETCH(QRect, rect);
        QFETCH(QRect, area);
        QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.scale(scale, scale);
        const std::optional<PaintTarget> target = paintTargetOf(painter, rect);
        QCOMPARE(target.has_value(), !area.isEmpty());
        if (target) {
            QCOMPARE(target->image, &image);
            QCOMPARE(target->area, area);
        }
    }

    // New words on an unchanged bar paint the bar alone, nothing beneath it;
    // whatever changed with them, the window then shows what a whole paint
    // of it shows.
    void seekBarWordsPaintOnlyTheBar_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("change");  // 0 words only, 1 the bar moved too, 2 new colours too
        for (const QString& style : {u"Fusion"_s, u"Windows"_s}) {
            QTest::addRow("%s, words", qPrintable(style)) << style << 0;
            QTest::addRow("%s, words and position", qPrintable(style)) << style << 1;
            QTest::addRow("%s, words and colours", qPrintable(style)) << style << 2;
        }
    }
    void seekBarWordsPaintOnlyTheBar() {
        QFETCH(QString, style);
        QFETCH(int, change);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        QWidget window;
        window.setStyle(look.get());
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 320, 40);
        auto* bar = new SeekBar(page);
        bar->setStyle(look.get());
        bar->setRange(0, 100);
        bar->setPosition(40);
        bar->setText(u"00:40 of 02:00"_s);
        bar->setGeometry(10, 10, 300, 20);
        window.resize(320, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        fixture::PaintRecorder beneath(page);
        fixture::PaintRecorder painted(bar);
        // The words come first: what changes after them is painted too.
        bar->setText(u"00:41 of 02:00"_s);
        if (change == 1) {
            bar->setPosition(41);
        } else if (change == 2) {
            QPalette colours = window.palette();
            colours.setColor(QPalette::Window, Qt::darkCyan);
            colours.setColor(QPalette::Highlight, Qt::darkRed);
            window.setPalette(colours);
        }
        QTRY_VERIFY(painted.paints > 0);
        QTest::qWait(20);
        QCoreApplication::processEvents();
        if (change == 0) {
            QCOMPARE(beneath.paints, 0);
            QCOMPARE(painted.paints, 1);
        }
        const QImage shown = onScreen(window);
        window.repaint();
        QCOMPARE(onScreen(window), shown);
    }

    // A widget whose face shows a value is painted again only when the value
    // differs from the one its whole face was last painted with.
    void paintedValuePaintsOnlyChanges() {
        PaintCounter widget;
        int value = 1;
        auto* watched = new PaintedValue(&widget, [&value]() { return QVariant(value); });
        widget.resize(40, 20);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTRY_VERIFY(widget.paints > 0);
        QCoreApplication::processEvents();
        const int painted = widget.paints;

        watched->repaintIfChanged();  // the face shows 1 already
        watched->updateIfChanged();
        QCoreApplication::processEvents();
        QCOMPARE(widget.paints, painted);

        value = 2;
        watched->repaintIfChanged();  // at once
        QCOMPARE(widget.paints, painted + 1);
        watched->repaintIfChanged();
        QCOMPARE(widget.paints, painted + 1);

        value = 3;
        watched->updateIfChanged();
        QTRY_COMPARE(widget.paints, painted + 2);

        // A part painted with another value leaves the face mixed: the next
        // request paints it whole, even for the value of the last whole paint.
        value = 4;
        widget.repaint(0, 0, 5, 5);
        QCOMPARE(widget.paints, painted + 3);
        value = 3;
        watched->repaintIfChanged();
        QCOMPARE(widget.paints, painted + 4);
        QCOMPARE(widget.last, QRegion(widget.rect()));
    }

    // The poll's blink swaps one tab picture for another: the tab shows the
    // new one, and neither the same picture again nor the swap paints the page.
    void tabPictureSwapPaintsOnlyTheTab() {
        PageControl tabs(u"scGPPC_Main"_s, {filledIcon(Qt::red), filledIcon(Qt::green), filledIcon(Qt::blue)});
        auto* page = new PaintCounter;
        tabs.addPage(page, u"Control"_s, 0);
        tabs.resize(200, 120);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QTRY_VERIFY(page->paints > 0);
        QCoreApplication::processEvents();
        const int painted = page->paints;

        tabs.setImageIndex(0, 1);
        QCoreApplication::processEvents();
        QCOMPARE(tabs.imageIndex(0), 1);
        QCOMPARE(tabs.tabIcon(0).pixmap(16).toImage(), filledIcon(Qt::green).pixmap(16).toImage());
        tabs.setImageIndex(0, 1);
        tabs.setImageIndex(0, 2);
        QCoreApplication::processEvents();
        QCOMPARE(tabs.tabIcon(0).pixmap(16).toImage(), filledIcon(Qt::blue).pixmap(16).toImage());
        QCOMPARE(page->paints, painted);

        // A picture that goes away still lays the tabs out.
        tabs.setImageIndex(0, -1);
        QVERIFY(tabs.tabIcon(0).isNull());
        QCOMPARE(tabs.imageIndex(0), -1);
    }

    // A blink paints the picture's own rectangle and nothing else of the
    // tab bar, and the window then shows what a whole paint shows.
    void tabBlinkPaintsOnlyThePicture_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("current");
        QTest::newRow("fusion, blinking tab current") << u"Fusion"_s << 0;
        QTest::newRow("fusion, other tab current") << u"Fusion"_s << 1;
        QTest::newRow("windows, blinking tab current") << u"Windows"_s << 0;
        QTest::newRow("windows, other tab current") << u"Windows"_s << 1;
    }
    void tabBlinkPaintsOnlyThePicture() {
        QFETCH(QString, style);
        QFETCH(int, current);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        const std::unique_ptr<PageControl> shown = styledTabs(look.get());
        PageControl& tabs = *shown;
        auto* bar = static_cast<TabStrip*>(tabs.tabBar());
        tabs.setCurrentIndex(current);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        tabs.setImageIndex(0, 1);
        QTest::qWait(50);

        const QImage before = onScreen(tabs);
        fixture::PaintRecorder recorder(bar);
        fixture::PaintRecorder pageRecorder(tabs.widget(current));
        tabs.setImageIndex(0, 2);
        QTRY_VERIFY(recorder.paints > 0);
        QCoreApplication::processEvents();
        const QRect picture = bar->pictureRect(0);
        QVERIFY(!picture.isEmpty());
        QVERIFY2(picture.width() * 2 < bar->tabRect(0).width(), "the picture, not the tab");
        QCOMPARE(recorder.region, QRegion(picture));
        QCOMPARE(pageRecorder.paints, 0);

        const QImage blinked = onScreen(tabs);
        const QRect changed = differences(before, blinked);
        QVERIFY(!changed.isEmpty());
        QVERIFY(picture.translated(bar->mapTo(&tabs, QPoint(0, 0))).contains(changed));
        tabs.repaint();
        QCOMPARE(onScreen(tabs), blinked);
    }

    // Blinks between pictures already shown draw no tab: the window shows
    // the kept pixels, the same as a whole paint shows. A change of what lies
    // around the picture (another tab made current) draws the tab again.
    void tabBlinkShowsKeptPictures_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("fusion") << u"Fusion"_s;
        QTest::newRow("windows") << u"Windows"_s;
    }
    void tabBlinkShowsKeptPictures() {
        QFETCH(QString, style);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        const std::unique_ptr<PageControl> shown = styledTabs(look.get());
        PageControl& tabs = *shown;
        auto* bar = static_cast<TabStrip*>(tabs.tabBar());
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        fixture::PaintRecorder recorder(bar);
        const auto blinkTo = [&](int picture) -> bool {
            const int paints = recorder.paints;
            tabs.setImageIndex(0, picture);
            if (!QTest::qWaitFor([&]() { return recorder.paints > paints; })) {
                return false;
            }
            QCoreApplication::processEvents();
            const QImage shown = onScreen(tabs);
            tabs.repaint();
            return shown == onScreen(tabs);
        };
        QVERIFY(blinkTo(1));
        QVERIFY(blinkTo(2));
        const int drawn = bar->picturesDrawn();
        QVERIFY(drawn > 0);
        for (int blink = 0; blink < 6; ++blink) {
            QVERIFY2(blinkTo(1 + blink % 2), qPrintable(QString::number(blink)));
        }
        QCOMPARE(bar->picturesDrawn(), drawn);

        tabs.setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(blinkTo(1));
        QVERIFY(bar->picturesDrawn() > drawn);
    }

    // Tab texts that stay the same are measured (and shortened to fit) once,
    // not at every paint; a new text is measured anew.
    void tabTextsMeasuredOnce() {
        PageControl tabs(u"scGPPC_Main"_s, {filledIcon(Qt::red), filledIcon(Qt::green)});
        tabs.addPage(new QWidget, u"Control"_s, 0);
        tabs.addPage(new QWidget, u"Settings"_s, 0);
        tabs.resize(240, 120);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        auto* bar = static_cast<TabStrip*>(tabs.tabBar());
        QCoreApplication::processEvents();
        bar->repaint();
        const int measured = bar->measuredTexts();
        QVERIFY(measured > 0);

        fixture::PaintRecorder recorder(bar);
        for (int blink = 0; blink < 4; ++blink) {
            tabs.setImageIndex(0, 1 - tabs.imageIndex(0));
            QTRY_COMPARE(recorder.paints, blink + 1);
        }
        bar->repaint();
        QCOMPARE(bar->measuredTexts(), measured);

        tabs.setTabText(1, u"Settings and more"_s);
        bar->repaint();
        QVERIFY(bar->measuredTexts() > measured);
    }

    void rollUpPanelRollsWithItsButton() {
        RollUpPanel panel(u"scExP_About"_s, u"About"_s);
        panel.setUnrolledHeight(504);
        panel.resize(300, 504);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QStringList events;
        connect(&panel, &RollUpPanel::changingRollUpState, this,
                [&]() { events << (panel.isRolledUp() ? u"changing from up"_s : u"changing from down"_s); });
        connect(&panel, &RollUpPanel::rollUpStateChanged, this, [&](bool up) { events << (up ? u"up"_s : u"down"_s); });

        // A click on the caption does not roll it.
        QTest::mouseClick(panel.findChild<QLabel*>(), Qt::LeftButton);
        QVERIFY(events.isEmpty());

        QTest::mouseClick(panel.findChild<QToolButton*>(), Qt::LeftButton);
        QCOMPARE(events, (QStringList{u"changing from down"_s, u"up"_s}));
        QVERIFY(panel.isRolledUp());
        QVERIFY(!panel.content()->isVisible());
        QCOMPARE(panel.height(), RollUpPanel::kCaptionHeight + 2);

        QTest::mouseClick(panel.findChild<QToolButton*>(), Qt::LeftButton);
        QVERIFY(panel.content()->isVisible());
        QCOMPARE(panel.height(), 504);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
