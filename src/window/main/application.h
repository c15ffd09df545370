#pragma once

#include <QApplication>

// The application object of the windowed program. An exception that reaches
// the event loop becomes the one "Exception: [" log line; the program goes on.
class QarnApplication final : public QApplication {
    Q_OBJECT
public:
    QarnApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
