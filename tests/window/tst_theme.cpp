/*
 * Tests the theme functions: `Theme_Names` lists every style name once in case-insensitive order,
 * `Apply_Theme` switches the application style and palette, and failures leave the look as it was.
 * Palettes are checked for how dark they are and for the contrast of each text role against its
 * background. `LinkBar` and `SeekBar` are also painted into images, and their pixels are measured
 * with `inkContrast`. `initTestCase` records the platform style and palette before any theme is
 * applied, and `windowsIsThePlatformLook` compares against that record. Each test applies its own
 * theme first, because the theme last applied stays in force for the next test.
 */
#include "helpers.h"
#include "link_bar.h"
#include "seek_bar.h"
#include "theme.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Contrast ratio of two colours as the accessibility guidelines define it:
// 1 (same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    // Each channel is linearised: values up to 0.03928 are divided by 12.92, and larger ones go
    // through the 2.4 power curve. The channels are then weighted, with green counting most. White
    // gives 1 and black 0, so black on white is (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour always goes on top, so the order of the arguments does not matter and the
    // result is at least 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast that any pixel of `area` in `image` has against
// `background`: the colour of the ink where a text is drawn.
double inkContrast(const QImage& image, const QRect& area, const QColor& background) {
    // Starts at 1, the ratio of a colour with itself, so an area holding only the background
    // colour yields 1 and fails every threshold.
    double best = 1;
    // `QRect` bottom and right are inclusive, hence `<=`. The area must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            best = std::max(best, contrast(image.pixelColor(x, y), background));
        }
    }
    return best;
}

QString describe(const char* what, double ratio) {
    // For example, `describe("link", 3.217)` gives `link: 3.22:1`.
    return u"%1: %2:1"_s.arg(QLatin1String(what)).arg(ratio, 0, 'f', 2);
}

}  // namespace

class TestTheme : public QObject {
    Q_OBJECT

    QString m_nativeStyle;
    // Recorded once, before any theme replaces them, as the reference for the `Windows` style.
    QPalette m_nativePalette;

private Q_SLOTS:
    // Runs before every test function, so it sees the platform's own style and palette.
    void initTestCase() {
        m_nativeStyle = QApplication::style()->name();
        m_nativePalette = QApplication::palette();
    }

    // Every style name the program mentions is offered, sorted without
    // regard to case.
    void listHoldsEveryNamedStyle() {
        const QStringList names = Theme_Names();
        for (const QString& name : {u"Windows"_s,
                                    u"Smokey Quartz Kamri"_s,
                                    u"Cobalt XEMedia"_s,
                                    u"Auric"_s,
                                    u"Amakrits"_s,
                                    u"Aqua Graphite"_s,
                                    u"Metro Black"_s,
                                    u"Metro Blue"_s,
                                    u"Metro Green"_s,
                                    u"Glossy 2"_s,
                                    u"Ruby Graphite"_s,
                                    u"Metropolis UI Green"_s,
                                    u"Metropolis UI Blue"_s,
                                    u"Golden Graphite"_s,
                                    u"Glow"_s,
                                    u"Glossy"_s,
                                    u"Carbon"_s,
                                    u"Windows10 SlateGray"_s,
                                    u"Onyx Blue"_s,
                                    u"Black Rock"_s}) {
            QVERIFY2(names.contains(name), qPrintable(name));
        }
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);
        // `removeDuplicates` returns how many entries it removed, so 0 means every name is unique.
        QCOMPARE(sorted.removeDuplicates(), 0);
    }

    // Each style is Fusion with a palette as dark as the style's name says,
    // and text that stands out from its background.
    void paletteMatchesDarkness_data() {
        // `Windows` is left out because it keeps the platform style rather than Fusion, and it is
        // checked on its own.
        QTest::addColumn<QString>("name");
        for (const QString& name : Theme_Names()) {
            if (name != u"Windows"_s) {
                QTest::newRow(qPrintable(name)) << name;
            }
        }
    }
    void paletteMatchesDarkness() {
        QFETCH(QString, name);
        QVERIFY(Apply_Theme(name));
        QCOMPARE(Active_Theme(), name);
        QCOMPARE(QApplication::style()->name(), u"fusion"_s);
        const QPalette palette = QApplication::palette();
        const int window = palette.color(QPalette::Window).lightness();
        // Lightness runs from 0 to 255, so 128 splits dark from light. A style is dark exactly
        // when its window colour falls below that.
        QCOMPARE(window < 128, Is_Dark_Style(name));
        // Text and its background must differ by more than 120 of the 255 lightness steps.
        QVERIFY(qAbs(palette.color(QPalette::WindowText).lightness() - window) > 120);
        QVERIFY(qAbs(palette.color(QPalette::Text).lightness() - palette.color(QPalette::Base).lightness()) > 120);
        QVERIFY(palette.color(QPalette::Highlight) != palette.color(QPalette::Window));
    }

    // Every text stands out from what it is drawn on, on every style:
    // 4.5:1 for text that is read, 3:1 for greyed-out keys, which must still
    // look fainter than live ones.
    void textsStandOut_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : Theme_Names()) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void textsStandOut() {
        QFETCH(QString, name);
        QVERIFY(Apply_Theme(name));
        const QPalette p = QApplication::palette();
        struct Pair {
            const char* what;
            QPalette::ColorGroup group;
            QPalette::ColorRole text;
            QPalette::ColorRole background;
            double ratio;
        };
        // Text that is read needs 4.5:1, while disabled text only needs 3:1.
        const Pair pairs[] = {
            {"label", QPalette::Active, QPalette::WindowText, QPalette::Window, 4.5},
            {"field", QPalette::Active, QPalette::Text, QPalette::Base, 4.5},
            {"key", QPalette::Active, QPalette::ButtonText, QPalette::Button, 4.5},
            {"link", QPalette::Active, QPalette::Link, QPalette::Window, 4.5},
            {"link in a field", QPalette::Active, QPalette::Link, QPalette::Base, 4.5},
            {"visited link", QPalette::Active, QPalette::LinkVisited, QPalette::Window, 4.5},
            {"hint in a field", QPalette::Active, QPalette::PlaceholderText, QPalette::Base, 4.5},
            {"tool tip", QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
            {"seek text, empty part", QPalette::Active, QPalette::Text, QPalette::Base, 4.5},
            {"seek text, filled part", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 4.5},
            {"inactive window label", QPalette::Inactive, QPalette::WindowText, QPalette::Window, 4.5},
            {"inactive window link", QPalette::Inactive, QPalette::Link, QPalette::Window, 4.5},
            {"disabled key", QPalette::Disabled, QPalette::ButtonText, QPalette::Button, 3.0},
            {"disabled label", QPalette::Disabled, QPalette::WindowText, QPalette::Window, 3.0},
            {"disabled field", QPalette::Disabled, QPalette::Text, QPalette::Base, 3.0},
        };
        for (const Pair& pair : pairs) {
            // Text and background are both taken from the same colour group, so inactive and
            // disabled text are measured against their own group's background.
            const double ratio = contrast(p.color(pair.group, pair.text), p.color(pair.group, pair.background));
            QVERIFY2(ratio >= pair.ratio, qPrintable(describe(pair.what, ratio)));
        }
        // `live` uses the current group, `off` the Disabled one. The greyed key must measure below
        // the live one, so that it looks fainter.
        const double live = contrast(p.color(QPalette::Active, QPalette::ButtonText), p.color(QPalette::Button));
        const double off =
            contrast(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Disabled, QPalette::Button));
        QVERIFY2(off < live, qPrintable(describe("disabled key against a live one", off)));
    }

    // Links made under one style are drawn in the link colour of the style
    // in force, not in the one they were made under.
    void linksFollowTheStyle_data() { textsStandOut_data(); }
    void linksFollowTheStyle() {
        QFETCH(QString, name);
        // The bar is painted once under a fixed style. `processEvents` then delivers the palette
        // change before the second grab.
        QVERIFY(Apply_Theme(u"Smokey Quartz Kamri"_s));
        LinkBar links(u"links"_s, {u"ZAPPITI"_s});
        links.setAutoFillBackground(true);
        links.resize(120, 24);
        links.grab();  // drawn once under the first style
        QVERIFY(Apply_Theme(name));
        QCoreApplication::processEvents();
        const QImage image = links.grab().toImage();
        const QColor background = QApplication::palette().color(QPalette::Window);
        // With auto-fill on, the corner pixel is the window colour, which shows that the new
        // palette reached the widget.
        QCOMPARE(image.pixelColor(0, 0), background);
        // The whole image is scanned: the strongest pixel against the background is taken as the
        // link's ink.
        const double ratio = inkContrast(image, image.rect(), background);
        QVERIFY2(ratio >= 4.5, qPrintable(describe("link", ratio)));
    }

    // The seek bar's text reads on its empty part and on its filled part.
    void seekTextReads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        for (const QString& name : Theme_Names()) {
            // Each style gets two rows, so the text is measured on the bar's empty part and on its
            // filled part.
            QTest::newRow(qPrintable(name + u", empty"_s)) << name << 0;
            QTest::newRow(qPrintable(name + u", full"_s)) << name << 100;
        }
    }
    void seekTextReads() {
        QFETCH(QString, name);
        QFETCH(int, position);
        QVERIFY(Apply_Theme(name));
        SeekBar bar;
        bar.resize(240, 24);
        bar.setPosition(position);
        // Grabbed before the text is set, so the centre pixel is the colour the text will stand
        // on.
        const QImage bare = bar.grab().toImage();
        bar.setText(u"01:23:45 / 02:00:00"_s);
        const QImage image = bar.grab().toImage();
        // The bar without its text shows what the text stands on.
        const QPoint middle(bar.width() / 2, bar.height() / 2);
        const QColor background = bare.pixelColor(middle);
        // Makes sure the text was drawn at all before its contrast is measured.
        QVERIFY(image != bare);
        // A 120 px band centred on the middle, inset 3 px top and bottom. On the 240x24 bar it
        // spans x 60 to 179 and y 3 to 20.
        const QRect textArea(middle.x() - 60, 3, 120, bar.height() - 6);
        const double ratio = inkContrast(image, textArea, background);
        QVERIFY2(ratio >= 4.5, qPrintable(describe("seek text", ratio)));
    }

    void windowsIsThePlatformLook() {
        // Another theme is applied first, so that restoring the platform look is an actual change.
        QVERIFY(Apply_Theme(u"Carbon"_s));
        QVERIFY(Apply_Theme(u"Windows"_s));
        QCOMPARE(Active_Theme(), u"Windows"_s);
        QCOMPARE(QApplication::style()->name(), m_nativeStyle);
        QCOMPARE(QApplication::palette().color(QPalette::Window), m_nativePalette.color(QPalette::Window));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), m_nativePalette.color(QPalette::Highlight));
    }

    // A failed apply returns false and leaves both the active name and the palette untouched. The
    // lookup is case-sensitive.
    void unknownNameKeepsTheLook() {
        QVERIFY(Apply_Theme(u"Glow"_s));
        const QColor window = QApplication::palette().color(QPalette::Window);
        QVERIFY(!Apply_Theme(u"No Such Style"_s));
        QVERIFY(!Apply_Theme(u"glow"_s));  // names are exact
        QCOMPARE(Active_Theme(), u"Glow"_s);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
