#include "main_control.h"

#include "module_trace.h"
#include "settings.h"
#include "win_restorer.h"

#include <QApplication>
#include <QCloseEvent>

TF_Main_Control* F_Main_Control = nullptr;

namespace {
const STWhatSave kWhatSave = TWhatSave::size | TWhatSave::location | TWhatSave::state;
}

TF_Main_Control::TF_Main_Control(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("F_Main_Control"));
    setWindowTitle(QStringLiteral("QARN"));
    setMinimumSize(430, 220);
    resize(431, 698);
    F_Main_Control = this;
    FormCreate();
}

TF_Main_Control::~TF_Main_Control() {
    FormDestroy();
    F_Main_Control = nullptr;
}

void TF_Main_Control::FormCreate() {
    Reset_Module_Count();
    Set_Module(QStringLiteral("FormCreate"), 0);
    Settings.n_Main_Close = 0;
    if (!WinRestorer) {
        WinRestorer = TWinRestorer::Create(true, kWhatSave);
    }
    WinRestorer->Restore_Section(nullptr, m_placement);
    WinRestorer->addWindow(&m_placement);
}

void TF_Main_Control::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TF_Main_Control::FormShow() {
    Set_Module(QStringLiteral("FormShow"), 956);
    // The start-up showed the busy cursor until the window is up.
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

void TF_Main_Control::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TF_Main_Control::FormClose() {
    Set_Module(QStringLiteral("F_Main"), 1765);
    Settings.n_Main_Close = 1;
    try {
        WinRestorer->Save(&m_placement, kWhatSave, Settings);
    } catch (const std::exception& e) {
        // Logged like any exception that reaches the application; the window
        // still closes.
        ApplicationEventsException(&e);
    }
}

void TF_Main_Control::FormDestroy() {
    if (WinRestorer) {
        WinRestorer->removeWindow(&m_placement);
    }
    WinRestorer.reset();
}
