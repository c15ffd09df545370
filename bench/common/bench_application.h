#pragma once

#include <QApplication>

// The application object of a benchmark: without a display unless one is
// asked for through QT_QPA_PLATFORM, and kept running when its last window
// closes, since the benchmark decides when it ends.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv) : QApplication(offscreenUnlessAsked(argc), argv) {
        setQuitOnLastWindowClosed(false);
    }

private:
    static int& offscreenUnlessAsked(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return argc;
    }
};
