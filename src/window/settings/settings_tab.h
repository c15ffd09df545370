#pragma once

#include <QWidget>

class AboutPanel;
class GridPanel;
class LinkBar;
class QComboBox;
class QLabel;
class QPushButton;
class RollUpPanel;
class SwitchButton;

// The Settings tab: the player and style lists, the program's switches with
// their labels, a few buttons, and the About panel at the bottom. Controls
// carry their names as objectName; the window wires their handlers.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTab(QWidget* parent = nullptr);

    RollUpPanel* scExP_Settings;
    GridPanel* scGP_Setting_CheckBox;
    AboutPanel* scExP_About;

    QComboBox* scCB_Player;
    QPushButton* scGPB_Available_Players;
    QComboBox* scCB_Style;
    SwitchButton* scGPS_Mini_Control;
    SwitchButton* scGPS_On_Top;
    LinkBar* scLB_Site;
    SwitchButton* scGPS_Pop_Menu;
    SwitchButton* scGPS_Show_Control;
    QLabel* scL_Show_Library;
    SwitchButton* scGPS_Glue;
    SwitchButton* scGPS_Random;
    SwitchButton* scGPS_Transfer;
    SwitchButton* scGPS_Show_Log;
    SwitchButton* scGPS_Joystick;
    QPushButton* scGPB_Screen_on_off;
    QPushButton* scGPB_TV_UI;

private:
    void buildGrid();
};
