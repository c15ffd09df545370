// The pad's key symbols: the arithmetic of each symbol against a canvas that
// records its calls, the pixel conventions of the QPainter canvas, the live
// state that Play, Pause and Mute follow, and the symbols on real buttons of
// a light and a dark theme.

#include "control_pad.h"
#include "glyph_painters.h"
#include "main_settings.h"
#include "pad_button.h"
#include "pad_glyph_installer.h"
#include "pad_glyphs.h"
#include "painter_canvas.h"
#include "recording_canvas.h"
#include "state_view.h"
#include "theme.h"
#include "window_fixture.h"

#include <QHash>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const QColor kFont(0x20, 0x30, 0x40);

// The calls of one key's symbol for an area.
QStringList record(const QString& button, const QRect& area, QSize leftButton = {97, 39}) {
    const TPadGlyphs glyphs([leftButton]() { return leftButton; });
    RecordingCanvas canvas(kFont);
    (glyphs.*TPadGlyphs::handlerFor(button))(canvas, area, TscsCtrlState::scsNormal);
    return canvas.calls();
}

// Whether `expected` occurs in `calls` in this order (other calls between).
bool inOrder(const QStringList& calls, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& call : calls) {
        if (at < expected.size() && call == expected[at]) {
            ++at;
        }
    }
    return at == expected.size();
}

// Counts paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    QHash<QObject*, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++counts[watched];
        }
        return false;
    }
};

bool darkAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

}  // namespace

class TestGlyphs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Main_Settings = T_Main_Settings(); }

    void coordinates_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QStringList>("expected");
        const QRect r97(0, 0, 97, 39);
        QTest::newRow("Play 97x39") << u"scB_Play"_s << r97
                                    << QStringList{u"Pen 1"_s, u"Polyline 42 13, 56 20, 42 28, 42 13"_s};
        QTest::newRow("Pause 97x39") << u"scB_Pause"_s << r97
                                     << QStringList{u"Rectangle 42 13 47 28"_s, u"Rectangle 51 13 56 28"_s};
        QTest::newRow("Up 97x39: tip 48,14, d 7")
            << u"scB_Up"_s << r97
            << QStringList{u"Pen 2"_s, u"MoveTo 48 14"_s, u"LineTo 41 21"_s, u"MoveTo 48 14"_s, u"LineTo 55 21"_s};
        QTest::newRow("Down 97x39") << u"scB_Down"_s << r97 << QStringList{u"Polyline 42 20, 48 26, 54 20"_s};
        QTest::newRow("Eject 97x39") << u"scB_Eject"_s << r97
                                     << QStringList{u"Rectangle 41 24 56 28"_s, u"MoveTo 48 11"_s, u"LineTo 55 20"_s,
                                                    u"LineTo 41 20"_s, u"LineTo 48 11"_s};
        // Gear centre 47,24, hub 5, rim 11, teeth 2 (side teeth 4 long,
        // their half 2); the word at 67,15.
        QTest::newRow("Setup 131x45") << u"scB_Setup"_s << QRect(0, 0, 131, 45)
                                      << QStringList{u"Pen 1"_s,        u"Color #203040"_s,
                                                     u"MoveTo 52 24"_s, u"AngleArc 47 24 5 0 360"_s,
                                                     u"MoveTo 58 22"_s, u"LineTo 62 22"_s,
                                                     u"LineTo 62 26"_s, u"LineTo 58 26"_s,
                                                     u"FontSize 10"_s,  u"TextRect 0 0 131 45 67 15 Setup"_s};
        QTest::newRow("Mute sound: waves from their lowest points")
            << u"scB_Mute"_s << r97 << QStringList{u"Rectangle 42 16 48 26"_s, u"MoveTo 48 16"_s,
                                                   u"LineTo 55 8"_s,           u"MoveTo 48 26"_s,
                                                   u"LineTo 55 34"_s,          u"LineTo 55 8"_s,
                                                   u"MoveTo 57 24"_s,          u"AngleArc 57 21 3 270 180"_s,
                                                   u"MoveTo 57 29"_s,          u"AngleArc 57 21 8 270 180"_s};
        QTest::newRow("Power: red ring with its lead-in, then the stroke")
            << u"scB_Power"_s << r97
            << QStringList{u"Pen 5"_s, u"MoveTo 41 17"_s,  u"Color #ff0000"_s, u"AngleArc 48 22 9 139 268"_s,
                           u"Pen 5"_s, u"Color #ff0000"_s, u"MoveTo 48 17"_s,  u"LineTo 48 11"_s};
        QTest::newRow("Record: a red disc")
            << u"scB_Record"_s << r97
            << QStringList{u"Pen 1"_s, u"Color #ff0000"_s, u"Pen 10"_s, u"Ellipse 45 19 51 25"_s};
        QTest::newRow("Return: invisible arc first")
            << u"scB_Return"_s << r97
            << QStringList{u"Color none"_s, u"MoveTo 40 20"_s, u"AngleArc 49 20 9 180 30"_s, u"Color #203040"_s,
                           u"AngleArc 49 20 9 215 290"_s};
    }
    // The pair keys' symbols stay inside a key taller than it is wide (the
    // half-width keys), centred on its height; a key no taller than 1.2
    // times its width draws them as before.
    void pairSymbolsStayInsideNarrowKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QRect>("area");
        for (const QString& button : {u"scB_Prev"_s, u"scB_Next"_s, u"scB_m_10"_s, u"scB_p_10"_s}) {
            for (const QRect& area : {QRect(0, 0, 42, 60), QRect(0, 0, 90, 130), QRect(0, 0, 30, 90)}) {
                QTest::newRow(qPrintable(u"%1 %2x%3"_s.arg(button).arg(area.width()).arg(area.height())))
                    << button << area;
            }
        }
    }
    void pairSymbolsStayInsideNarrowKeys() {
        QFETCH(QString, button);
        QFETCH(QRect, area);
        // The symbol's extent: left, right, top, bottom.
        const auto extent = [&button](const QRect& in) {
            QRect box;
            for (const QString& call : record(button, in)) {
                const QString verb = call.section(u' ', 0, 0);
                if (verb != u"MoveTo"_s && verb != u"LineTo"_s && verb != u"Polyline"_s) {
                    continue;
                }
                const QStringList numbers =
                    call.sliced(verb.size() + 1).split(QRegularExpression(u"[ ,]+"_s), Qt::SkipEmptyParts);
                for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
                    const QRect point(numbers[i].toInt(), numbers[i + 1].toInt(), 1, 1);
                    box = box.isNull() ? point : box.united(point);
                }
            }
            return box;
        };
        const QRect box = extent(area);
        QVERIFY2(box.left() >= 0 && box.right() < area.width(),
                 qPrintable(u"x %1..%2"_s.arg(box.left()).arg(box.right())));
        // Level as on a wide key of the same height: the same room above and below.
        const QRect wide = extent(QRect(0, 0, area.height() * 2, area.height()));
        const int offCentre = box.top() - (area.height() - 1 - box.bottom());
        const int wideOffCentre = wide.top() - (area.height() - 1 - wide.bottom());
        QVERIFY2(qAbs(offCentre - wideOffCentre) <= 2, qPrintable(u"y %1..%2"_s.arg(box.top()).arg(box.bottom())));
    }

    void coordinates() {
        QFETCH(QString, button);
        QFETCH(QRect, area);
        QFETCH(QStringList, expected);
        const QStringList calls = record(button, area);
        QVERIFY2(inOrder(calls, expected), qPrintable(calls.join(u" | "_s)));
    }

    // The transport painters centre on the cut-down half plus one, the other
    // symbols on the rounded half: 49 and 48 for a width of 97.
    void painterCentreAgainstHandlerCentre() {
        const QRect area(0, 0, 97, 39);
        const QStringList play = record(u"scB_Play"_s, area);
        QVERIFY(play.contains(u"Polyline 42 13, 56 20, 42 28, 42 13"_s));  // (42 + 56) / 2 = 49
        QVERIFY(record(u"scB_Stop"_s, area).contains(u"Polyline 42 13, 56 13, 56 28, 42 28, 42 13"_s));
        QVERIFY(record(u"scB_Up"_s, area).contains(u"MoveTo 48 14"_s));
        QVERIFY(record(u"scB_Down"_s, area).contains(u"Polyline 42 20, 48 26, 54 20"_s));
        // An odd half: 98 / 2 = 49 both ways, while 99 gives 50 against 50 (49.5 to the even 50).
        QVERIFY(record(u"scB_Play"_s, QRect(0, 0, 99, 39)).contains(u"Polyline 43 13, 57 20, 43 28, 43 13"_s));
        QVERIFY(record(u"scB_Up"_s, QRect(0, 0, 99, 39)).contains(u"MoveTo 50 14"_s));
        QVERIFY(record(u"scB_Up"_s, QRect(0, 0, 95, 39)).contains(u"MoveTo 48 14"_s));  // 47.5 to the even 48
    }

    // Where the area starts does not move a symbol; only the Setup word's
    // clipping follows the area.
    void areaOriginIsNotAdded() {
        for (const QString& name : TPadGlyphs::buttonNames()) {
            QStringList atOrigin = record(name, QRect(0, 0, 97, 39));
            QStringList moved = record(name, QRect(13, 7, 97, 39));
            if (name == u"scB_Setup"_s) {
                QCOMPARE(moved.takeLast(), u"TextRect 13 7 110 46 49 13 Setup"_s);
                atOrigin.removeLast();
            }
            QCOMPARE(moved, atOrigin);
        }
    }

    // Left and Right measure from the Left key's size.
    void leftAndRightFromTheLeftKey() {
        const QStringList left = record(u"scB_Left"_s, QRect(0, 0, 97, 39), QSize(80, 50));
        // x0 = R(40 - R(15.6) / 2) = 32, y0 = R(24) = 24, d = R(25 / 3) = 8
        QVERIFY2(left.contains(u"Polyline 40 32, 32 24, 40 16"_s), qPrintable(left.join(u" | "_s)));
        const QStringList right = record(u"scB_Right"_s, QRect(0, 0, 97, 39), QSize(80, 50));
        // k = 16: tip at 48
        QVERIFY2(right.contains(u"Polyline 40 32, 48 24, 40 16"_s), qPrintable(right.join(u" | "_s)));
    }

    // No divisor depends on the size, so empty and tiny areas draw
    // degenerate shapes, on a recording canvas and on a real one.
    void degenerateAreas_data() {
        QTest::addColumn<QRect>("area");
        QTest::newRow("zero height") << QRect(0, 0, 97, 0);
        QTest::newRow("zero size") << QRect(0, 0, 0, 0);
        QTest::newRow("tiny") << QRect(5, 5, 3, 2);
    }
    void degenerateAreas() {
        QFETCH(QRect, area);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        for (const QString& name : TPadGlyphs::buttonNames()) {
            QVERIFY(!record(name, area).isEmpty());
            const TPadGlyphs glyphs([area]() { return area.size(); });
            QPainter painter(&image);
            painter.setPen(Qt::black);
            PainterCanvas canvas(painter);
            (glyphs.*TPadGlyphs::handlerFor(name))(canvas, area, TscsCtrlState::scsNormal);
        }
        const QStringList play = record(u"scB_Play"_s, QRect(0, 0, 97, 0));
        QVERIFY2(play.contains(u"Polyline 48 0, 50 1, 48 3, 48 0"_s), qPrintable(play.join(u" | "_s)));
    }

    void playAndPauseFollowThePlaybackState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("playPen");
        QTest::addColumn<QString>("pausePen");
        QTest::newRow("playing") << u"playing"_s << u"Pen 2"_s << u"Pen 1"_s;
        QTest::newRow("paused") << u"paused"_s << u"Pen 1"_s << u"Pen 2"_s;
        QTest::newRow("empty") << QString() << u"Pen 1"_s << u"Pen 1"_s;
        QTest::newRow("capitalised") << u"Playing"_s << u"Pen 1"_s << u"Pen 1"_s;
        QTest::newRow("Paused capitalised") << u"Paused"_s << u"Pen 1"_s << u"Pen 1"_s;
    }
    void playAndPauseFollowThePlaybackState() {
        QFETCH(QString, state);
        QFETCH(QString, playPen);
        QFETCH(QString, pausePen);
        Main_Settings.s_Playback_State = state;
        QCOMPARE(record(u"scB_Play"_s, QRect(0, 0, 97, 39)).filter(u"Pen"_s), QStringList{playPen});
        QCOMPARE(record(u"scB_Pause"_s, QRect(0, 0, 97, 39)).filter(u"Pen"_s), QStringList{pausePen});
    }

    void muteFollowsTheMuteState_data() {
        QTest::addColumn<int>("mute");
        QTest::addColumn<bool>("waves");
        QTest::newRow("sound") << 0 << true;
        QTest::newRow("muted") << 1 << false;
        QTest::newRow("any other value") << 7 << false;
    }
    void muteFollowsTheMuteState() {
        QFETCH(int, mute);
        QFETCH(bool, waves);
        Main_Settings.n_Volume_Mute = mute;
        const QStringList calls = record(u"scB_Mute"_s, QRect(0, 0, 97, 39));
        QCOMPARE(calls.filter(u"AngleArc"_s).size(), waves ? 2 : 0);
        QCOMPARE(calls.contains(u"Pen 2"_s), !waves);
        if (!waves) {
            // The cross: k = 3, m = 5, cy = 21, xc = 60.
            QVERIFY(inOrder(calls, {u"MoveTo 57 16"_s, u"LineTo 66 26"_s, u"MoveTo 57 26"_s, u"LineTo 66 16"_s}));
        }
    }

    // The arrow head of Return starts where the visible arc ends (145 degrees).
    void returnArrowFromTheArcsEnd() {
        const QStringList calls = record(u"scB_Return"_s, QRect(0, 0, 97, 39));
        const QPoint end = GlyphCanvas::arcPoint(49, 20, 9, 505);
        QCOMPARE(end, GlyphCanvas::arcPoint(49, 20, 9, 145));
        QVERIFY(calls.contains(u"MoveTo %1 %2"_s.arg(end.x() + 1).arg(end.y())));
    }

    // Whole-pixel conventions of the QPainter canvas: a rectangle's right and
    // bottom edges and a hairline's last pixel are left out.
    void painterPixelConventions() {
        QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            PainterCanvas canvas(painter);
            canvas.setPenWidth(1);
            canvas.Rectangle(2, 2, 6, 5);
            canvas.MoveTo(1, 9);
            canvas.LineTo(8, 9);
        }
        QVERIFY(darkAt(image, 2, 2));
        QVERIFY(darkAt(image, 5, 2));
        QVERIFY(darkAt(image, 5, 4));
        QVERIFY(!darkAt(image, 6, 2));
        QVERIFY(!darkAt(image, 2, 5));
        QVERIFY(!darkAt(image, 3, 3));  // outlines only
        QVERIFY(darkAt(image, 1, 9));
        QVERIFY(darkAt(image, 7, 9));
        QVERIFY(!darkAt(image, 8, 9));
        QVERIFY(!darkAt(image, 0, 9));
    }

    // A pen wider than a small ring fills it: Record is a disc, red at its
    // centre.
    void widePenFillsTheShape() {
        QImage image(97, 39, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            PainterCanvas canvas(painter);
            const TPadGlyphs glyphs([]() { return QSize(97, 39); });
            glyphs.scB_RecordPaintContent(canvas, image.rect(), TscsCtrlState::scsNormal);
        }
        for (int x = 42; x <= 52; ++x) {
            QCOMPARE(image.pixelColor(x, 21), QColor(Qt::red));
        }
        QCOMPARE(image.pixelColor(47, 16), QColor(Qt::red));
        QCOMPARE(image.pixelColor(47, 5), QColor(Qt::white));
    }

    // On a screen of twice the density every stroke is twice as wide in
    // device pixels and still covers whole pixels.
    void sharpAtTwiceTheDensity() {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            PainterCanvas canvas(painter);
            canvas.setPenWidth(1);
            canvas.MoveTo(1, 5);
            canvas.LineTo(9, 5);
        }
        for (int x = 2; x < 18; ++x) {
            QCOMPARE(qGray(image.pixel(x, 10)), 0);
            QCOMPARE(qGray(image.pixel(x, 11)), 0);
            QCOMPARE(qGray(image.pixel(x, 9)), 255);
            QCOMPARE(qGray(image.pixel(x, 12)), 255);
        }
        QCOMPARE(qGray(image.pixel(18, 10)), 255);
    }

    // Every drawn key on a light and a dark theme shows its symbol in a
    // colour that stands out from its face.
    void symbolsStandOutOnEveryTheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light default") << u"Smokey Quartz Kamri"_s;
        QTest::newRow("dark") << u"Metro Black"_s;
        QTest::newRow("dark red accent") << u"Ruby Graphite"_s;
        QTest::newRow("platform look") << u"Windows"_s;
    }
    void symbolsStandOutOnEveryTheme() {
        QFETCH(QString, theme);
        QVERIFY(Apply_Theme(theme));
        ControlPad pad;
        Install_Pad_Glyphs(pad);
        pad.resize(427, 600);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        for (const QString& name : TPadGlyphs::buttonNames()) {
            PadButton* button = pad.button(name);
            QVERIFY(button->hasContentPainter());
            const QImage image = button->grab().toImage();
            const QColor face = button->palette().color(QPalette::Button);
            int strong = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    const int distance = std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) +
                                         std::abs(c.blue() - face.blue());
                    strong += distance > 200 ? 1 : 0;
                }
            }
            QVERIFY2(strong >= 12, qPrintable(u"%1 on %2: %3 pixels"_s.arg(name, theme).arg(strong)));
        }
        Apply_Theme(u"Windows"_s);
    }

    // The window repaints Play and Pause after an answer, and Mute when the
    // volume display changes; what they paint then shows the new state.
    void windowRepaintsTheLiveSymbols() {
        fixture::TempHome home;
        auto window = fixture::startWindow(fixture::placeProgram(home, u"someone"_s));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        PadButton* play = window->pad()->button(u"scB_Play"_s);
        PadButton* pause = window->pad()->button(u"scB_Pause"_s);
        PadButton* mute = window->pad()->button(u"scB_Mute"_s);
        const QImage playIdle = play->grab().toImage();
        const QImage pauseIdle = pause->grab().toImage();
        const QImage muteSound = mute->grab().toImage();

        PaintCounter counter;
        for (QWidget* w : {static_cast<QWidget*>(play), static_cast<QWidget*>(pause), static_cast<QWidget*>(mute)}) {
            w->installEventFilter(&counter);
        }
        Main_Settings.s_Playback_State = u"playing"_s;
        window->stateView()->Repaint_Play_Pause();
        QTRY_VERIFY(counter.counts.value(play) >= 1);
        QTRY_VERIFY(counter.counts.value(pause) >= 1);
        QVERIFY(play->grab().toImage() != playIdle);
        QCOMPARE(pause->grab().toImage(), pauseIdle);
        Main_Settings.s_Playback_State = u"paused"_s;
        window->stateView()->Repaint_Play_Pause();
        QCOMPARE(play->grab().toImage(), playIdle);
        QVERIFY(pause->grab().toImage() != pauseIdle);

        Main_Settings.n_Volume_Mute = 1;
        window->stateView()->Set_Volume();
        QCOMPARE(mute->property("ImageIndex").toInt(), 11);
        QTRY_VERIFY(counter.counts.value(mute) >= 1);
        QVERIFY(mute->grab().toImage() != muteSound);
        Main_Settings.n_Volume_Mute = 0;
        window->stateView()->Set_Volume();
        QCOMPARE(mute->grab().toImage(), muteSound);
        fixture::closeWindow(window);
    }
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
