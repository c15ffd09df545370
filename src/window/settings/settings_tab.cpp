/*
 * Builds the Settings tab's widgets: a "Settings" roll-up panel that holds a grid of labelled
 * lists, switches and buttons, with the About panel below it. The constructor creates the two
 * panels, then buildGrid creates every control and stores it in the public members that the window
 * wires later. The small helpers give each control its objectName and parent, and cell packs a
 * row's controls into one horizontal strip that fills the grid's second column.
 */
#include "settings_tab.h"

#include "about_panel.h"
#include "grid_panel.h"
#include "link_bar.h"
#include "rollup_panel.h"
#include "switch_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pixel width of the label column; the control column is a percent band, so it takes whatever
// width this leaves.
constexpr int kLabelWidth = 80;
const QString kShowControlHint = u"First  Play Show Control"_s;

// Right-aligned and vertically centred, so each label sits against the cell to its right.
QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(name);
    widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return widget;
}

SwitchButton* switchButton(const QString& name, QWidget* parent) {
    auto* widget = new SwitchButton(parent);
    widget->setObjectName(name);
    return widget;
}

QPushButton* pushButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* widget = new QPushButton(caption, parent);
    widget->setObjectName(name);
    return widget;
}

// Not editable, so only listed items can be chosen; the Expanding width lets cell hand it the
// leftover space, and visibleItems caps the popup's length (40 for players, 25 for styles).
QComboBox* dropDownList(const QString& name, int visibleItems, QWidget* parent) {
    auto* widget = new QComboBox(parent);
    widget->setObjectName(name);
    widget->setEditable(false);
    widget->setMaxVisibleItems(visibleItems);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return widget;
}

// A control cell: its controls left to right, then those docked at the right.
// A list box takes the width the others leave.
QWidget* cell(QWidget* parent, const QList<QWidget*>& left, const QList<QWidget*>& right = {}) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    // Records whether a list box took stretch factor 1; without one, a stretch is added so the
    // left controls stay packed left and the right ones are pushed to the cell's right edge.
    bool filled = false;
    for (QWidget* control : left) {
        // Each control is created with the grid as parent and moves here into the cell.
        control->setParent(widget);
        const bool fills = qobject_cast<QComboBox*>(control) != nullptr;
        layout->addWidget(control, fills ? 1 : 0);
        filled = filled || fills;
    }
    if (!filled) {
        layout->addStretch(1);
    }
    for (QWidget* control : right) {
        control->setParent(widget);
        layout->addWidget(control);
    }
    return widget;
}

}  // namespace

SettingsTab::SettingsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(u"scGPPageControlPage2"_s);
    scExP_Settings = new RollUpPanel(u"scExP_Settings"_s, u"Settings"_s, this);
    // The Settings panel is shown without its roll button.
    scExP_Settings->setRollButtonVisible(false);
    scExP_About = new AboutPanel(this);
    // Must come before the layout below, which reads scGP_Setting_CheckBox, set only by buildGrid.
    buildGrid();

    auto* settingsLayout = new QVBoxLayout(scExP_Settings->content());
    settingsLayout->setContentsMargins(0, 4, 0, 0);
    settingsLayout->addWidget(scGP_Setting_CheckBox);
    // The grid has a fixed height, so this stretch takes the spare height and keeps the grid at
    // the top.
    settingsLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Stretch factor 1 gives the Settings panel all the height that the About panel leaves.
    layout->addWidget(scExP_Settings, 1);
    layout->addWidget(scExP_About);
}

void SettingsTab::buildGrid() {
    // Ten rows in all: two of 36 px for the two lists, then eight of 30 px.
    QList<GridPanel::Band> rows{GridPanel::pixels(36), GridPanel::pixels(36)};
    rows.append(QList<GridPanel::Band>(8, GridPanel::pixels(30)));
    auto* grid = new GridPanel(u"scGP_Setting_CheckBox"_s, {GridPanel::pixels(kLabelWidth), GridPanel::percent(100)},
                               rows, scExP_Settings->content());
    // The sum of the pixel rows, 72 + 240 = 312 px, so every row gets exactly its band.
    grid->setFixedHeight(36 * 2 + 30 * 8);
    scGP_Setting_CheckBox = grid;

    scCB_Player = dropDownList(u"scCB_Player"_s, 40, grid);
    scGPB_Available_Players = pushButton(u"scGPB_Available_Players"_s, u"+"_s, grid);
    scGPB_Available_Players->setToolTip(u"Add players"_s);
    scGPB_Available_Players->setFixedWidth(32);
    scCB_Style = dropDownList(u"scCB_Style"_s, 25, grid);

    scGPS_Mini_Control = switchButton(u"scGPS_Mini_Control"_s, grid);
    scGPS_On_Top = switchButton(u"scGPS_On_Top"_s, grid);
    scGPS_Pop_Menu = switchButton(u"scGPS_Pop_Menu"_s, grid);
    scGPS_Show_Control = switchButton(u"scGPS_Show_Control"_s, grid);
    scGPS_Glue = switchButton(u"scGPS_Glue"_s, grid);
    scGPS_Random = switchButton(u"scGPS_Random"_s, grid);
    scGPS_Transfer = switchButton(u"scGPS_Transfer"_s, grid);
    // The Transfer switch is created and placed in row 4 but stays hidden.
    scGPS_Transfer->setVisible(false);
    scGPS_Show_Log = switchButton(u"scGPS_Show_Log"_s, grid);
    scGPS_Joystick = switchButton(u"scGPS_Joystick"_s, grid);
    scGPB_Screen_on_off = pushButton(u"scGPB_Screen_on_off"_s, u"Screen on/off"_s, grid);
    scGPB_TV_UI = pushButton(u"scGPB_TV_UI"_s, u"TV UI screen"_s, grid);

    QLabel* showControl = label(u"scL_Show_Control"_s, u"Play&Open:"_s, grid);
    QLabel* random = label(u"scLabel3"_s, u"Random:"_s, grid);
    QLabel* joystick = label(u"scLabel4"_s, u"Joystick:"_s, grid);
    for (QLabel* hinted : {showControl, random, joystick}) {
        hinted->setToolTip(kShowControlHint);
    }
    scL_Show_Library = label(u"scL_Show_Library"_s, u"Glue:"_s, grid);

    // Rows 0 to 5 pair a label in column 0 with a control cell in column 1.
    grid->addWidget(label(u"scLabel1"_s, u"Players:"_s, grid), 0, 0);
    grid->addWidget(cell(grid, {scCB_Player}, {scGPB_Available_Players}), 0, 1);
    grid->addWidget(label(u"scLabel2"_s, u"Style:"_s, grid), 1, 0);
    grid->addWidget(cell(grid, {scCB_Style}), 1, 1);
    grid->addWidget(label(u"scL_Mini_Control"_s, u"Mini Control:"_s, grid), 2, 0);
    grid->addWidget(cell(grid, {scGPS_Mini_Control, label(u"scL_On_Top"_s, u"On Top:"_s, grid), scGPS_On_Top}), 2, 1);
    grid->addWidget(label(u"scL_Pop_Menu"_s, u"Popup Menu:"_s, grid), 3, 0);
    grid->addWidget(cell(grid, {scGPS_Pop_Menu, showControl, scGPS_Show_Control}), 3, 1);
    grid->addWidget(scL_Show_Library, 4, 0);
    grid->addWidget(cell(grid, {scGPS_Glue, random, scGPS_Random}, {scGPS_Transfer}), 4, 1);
    grid->addWidget(label(u"scL_Show_Log"_s, u"Log:"_s, grid), 5, 0);
    grid->addWidget(cell(grid, {scGPS_Show_Log, joystick, scGPS_Joystick}, {scGPB_Screen_on_off}), 5, 1);

    // Creates a blank, named child of the grid, used as filler in rows 6 and 7.
    const auto empty = [grid](const QString& name) {
        auto* panel = new QWidget(grid);
        panel->setObjectName(name);
        return panel;
    };
    auto* logPanel = empty(u"scP_Log"_s);
    auto* showControlPanel = empty(u"scP_Show_Control"_s);
    // This panel is nested inside the log panel and is never added to the grid itself.
    showControlPanel->setParent(logPanel);
    grid->addWidget(empty(u"scPanel2"_s), 6, 0);
    grid->addWidget(cell(grid, {logPanel}, {scGPB_TV_UI}), 6, 1);
    grid->addWidget(empty(u"scPanel1"_s), 7, 0);
    grid->addWidget(empty(u"scPanel3"_s), 7, 1);

    // The links stand at the right end of the Mini Control row and reach down
    // past the two rows below it, whose controls keep to the left.
    scLB_Site =
        new LinkBar(u"scLB_Site"_s, {u"QARN VIXU"_s, u"DUNE HD"_s, u"DUNE HD (new)"_s, u"ZIDOO"_s, u"ZAPPITI"_s}, grid);
    // Spans rows 2 to 4 of column 1; GridPanel sizes it to its sizeHint, bounded by that area, and
    // pins it to the right edge.
    grid->addWidget(scLB_Site, 2, 1, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The full-width cells of rows 2 to 4 were added earlier and overlap the link bar; raising it
    // keeps it above them.
    scLB_Site->raise();
}
