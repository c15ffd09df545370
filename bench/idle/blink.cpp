// Cost of the poll's blink on the main window's tabs: the Control tab's
// picture switched N times, each switch painted and flushed to the screen,
// with the tabs as the window builds them (PageControl) and, as the
// yardstick in the same run, a plain QTabWidget whose tab bar gets the new
// picture through QTabBar::setTabIcon (what the window did before). Prints
// the process CPU time per blink of each and the ratio. Run it on a real
// display (Xvfb) or offscreen.
//   bench_blink [N]

#include "page_control.h"
#include "window_images.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

template <typename Blink>
double perBlink(QWidget& window, int blinks, Blink blink) {
    window.resize(420, 560);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 0;
    }
    QTest::qWait(200);
    const double start = cpuSeconds();
    for (int i = 0; i < blinks; ++i) {
        blink(i);
        QCoreApplication::processEvents();  // paints and flushes
    }
    const double spent = cpuSeconds() - start;
    window.hide();
    return spent / blinks;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int blinks = argc > 1 ? std::atoi(argv[1]) : 2000;
    const QList<QIcon> images = IL_PC();

    PageControl ours(QStringLiteral("scGPPC_Main"), images);
    ours.addPage(new QWidget, QStringLiteral("Control"), 0);
    ours.addPage(new QWidget, QStringLiteral("Settings"), 3);
    ours.setImageIndex(0, 1);

    QTabWidget plain;
    plain.addTab(new QWidget, images[1], QStringLiteral("Control"));
    plain.addTab(new QWidget, images[3], QStringLiteral("Settings"));

    // Each twice, by turns, the first round as a warm-up.
    double oursCost = 0;
    double plainCost = 0;
    for (int round = 0; round < 2; ++round) {
        plainCost = perBlink(plain, blinks, [&](int i) { plain.tabBar()->setTabIcon(0, images[1 + i % 2]); });
        oursCost = perBlink(ours, blinks, [&](int i) { ours.setImageIndex(0, 1 + i % 2); });
    }
    std::printf("tab picture blink, %d blinks each, %s\n", blinks, qPrintable(QGuiApplication::platformName()));
    std::printf("  PageControl (picture rectangle only): %.1f us CPU per blink\n", oursCost * 1e6);
    std::printf("  QTabBar::setTabIcon (whole tab):      %.1f us CPU per blink\n", plainCost * 1e6);
    std::printf("  ratio: %.2fx\n", plainCost > 0 ? oursCost / plainCost : 0.0);
    return 0;
}
