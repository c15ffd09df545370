#include "discovery_controller.h"

#include "control_pad.h"
#include "main_control.h"
#include "pad_button.h"
#include "settings_tab.h"
#include "tag.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

DiscoveryController::DiscoveryController(TF_Main_Control& window)
    : QObject(&window), m_window(window), m_discovery(*this) {}

QMessageBox::StandardButton DiscoveryController::askUser(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, u"Confirm"_s, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(u"DiscoveryConfirmation"_s);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool DiscoveryController::confirmScan(const QString& text) {
    const QMessageBox::StandardButton answer = m_confirmation ? m_confirmation(text) : askUser(&m_window, text);
    return answer == QMessageBox::Yes;
}

void DiscoveryController::clearPlayers() { m_window.settingsTab()->scCB_Player->clear(); }

void DiscoveryController::Add_Player() { m_window.Add_Player(); }

void DiscoveryController::Change_Players(int index) { m_window.Change_Players(index); }

int DiscoveryController::padSwitchTag() const { return tagOf(m_window.pad()->scGPB_Switch); }

void DiscoveryController::setPadSwitchTag(int tag) { setTag(m_window.pad()->scGPB_Switch, tag); }

void DiscoveryController::Refresh_Swith() { m_window.Refresh_Swith(); }
