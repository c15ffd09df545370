#include "helpers.h"
#include "theme.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTheme : public QObject {
    Q_OBJECT

    QString m_nativeStyle;
    QPalette m_nativePalette;

private Q_SLOTS:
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
        QCOMPARE(sorted.removeDuplicates(), 0);
    }

    // Each style is Fusion with a palette as dark as the style's name says,
    // and text that stands out from its background.
    void paletteMatchesDarkness_data() {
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
        QCOMPARE(window < 128, Is_Dark_Style(name));
        QVERIFY(qAbs(palette.color(QPalette::WindowText).lightness() - window) > 120);
        QVERIFY(qAbs(palette.color(QPalette::Text).lightness() - palette.color(QPalette::Base).lightness()) > 120);
        QVERIFY(palette.color(QPalette::Highlight) != palette.color(QPalette::Window));
    }

    void windowsIsThePlatformLook() {
        QVERIFY(Apply_Theme(u"Carbon"_s));
        QVERIFY(Apply_Theme(u"Windows"_s));
        QCOMPARE(Active_Theme(), u"Windows"_s);
        QCOMPARE(QApplication::style()->name(), m_nativeStyle);
        QCOMPARE(QApplication::palette().color(QPalette::Window), m_nativePalette.color(QPalette::Window));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), m_nativePalette.color(QPalette::Highlight));
    }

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
