#pragma once

#include <QApplication>

// The application object of the windowed program. An exception that reaches
// the event loop becomes the one "Exception: [" log line; the program goes on.
//
// On an X display the window's pixels go over the display connection rather
// than through shared memory (where QT_XCB_NO_MITSHM is set already, Qt's
// own reading of it stands): its paints are small and come every poll (a
// blinking picture, the time on the seek bar), and with shared memory each
// waits for a round trip to the display first. Programs started from here
// are not told so.
class QarnApplication final : public QApplication {
    Q_OBJECT
public:
    QarnApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Set for the display's connection while the base class makes it.
    static int& withPixelsOverTheConnection(int& argc);
    static bool s_choseTransport;
};
