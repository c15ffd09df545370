#include "application.h"
#include "log_router.h"
#include "module_trace.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Whether the display transport's variable was set before the application
// object was made.
bool g_transportSetBefore = false;

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window's choice of how pixels reach the display is its own:
    // programs it starts find the environment as it was given.
    void environmentLeftAsFound() {
        QCOMPARE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"), g_transportSetBefore);
    }

    // An exception thrown by a handler reaches the application object, which
    // logs it and keeps the event loop running.
    void exceptionInAHandlerIsLoggedAndTheProgramGoesOn() {
        QStringList lines;
        Set_Log_Sink([&lines](const QString& line) { lines << line; });
        bool ranAfter = false;
        QTimer::singleShot(0, this, []() {
            Set_Module(u"FormResize"_s, 1846);
            throw std::runtime_error("boom");
        });
        QTimer::singleShot(20, this, [&ranAfter]() { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        Set_Log_Sink({});
        QCOMPARE(lines,
                 QStringList{u"Exception: [1846] FormResize->Exception: std[] [std::runtime_error] [] [boom]"_s});
    }
};

int main(int argc, char** argv) {
    g_transportSetBefore = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    QarnApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
