// The font configuration read ahead at the start is the one the toolkit then
// lists its fonts from.
#include "font_warmup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

#include <fontconfig/fontconfig.h>

class TestFontWarmUp : public QObject {
    Q_OBJECT
public:
    explicit TestFontWarmUp(FcConfig* readAhead) : m_readAhead(readAhead) {}

private Q_SLOTS:
    // Started before the application, as the program starts it: the toolkit
    // takes the configuration it read instead of reading one of its own.
    void toolkitListsTheFontsReadAhead() {
        QVERIFY(m_readAhead != nullptr);
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());
        QCOMPARE(FcConfigGetCurrent(), m_readAhead);
        FcFontSet* fonts = FcConfigGetFonts(m_readAhead, FcSetSystem);
        QVERIFY(fonts != nullptr && fonts->nfont > 0);
        // Qt leaves out faces it cannot draw (Type 1): one listed is enough.
        bool listed = false;
        for (int i = 0; i < fonts->nfont && !listed; ++i) {
            FcChar8* family = nullptr;
            listed = FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
                     families.contains(QString::fromUtf8(reinterpret_cast<const char*>(family)));
        }
        QVERIFY(listed);
    }

    // Another warm-up, left without waiting for it, finds the configuration
    // loaded and goes with its owner.
    void laterWarmUpKeepsTheConfiguration() {
        { const std::unique_ptr<platform::FontWarmUp> again = platform::startFontWarmUp(); }
        QCOMPARE(FcConfigGetCurrent(), m_readAhead);
    }

private:
    FcConfig* m_readAhead;
};

int main(int argc, char** argv) {
    const std::unique_ptr<platform::FontWarmUp> fonts = platform::startFontWarmUp();
    QGuiApplication app(argc, argv);
    fonts->wait();
    // Taken before anything of the toolkit asked for a font.
    TestFontWarmUp test(FcConfigGetCurrent());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_warmup.moc"
