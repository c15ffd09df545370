/*
 * Builds the remote-control pad as a one-column GridPanel of seven stacked rows: service keys, the
 * number block with its text panel and side keys, the volume slider between V- and V+, the move
 * cross, the play keys, the setup keys and the seek bar. Most keys come from keyGrid, which turns
 * a list of object-name and caption pairs into PadButtons laid out row by row. No key is connected
 * here; keys are found later by name through button(), so these names must match the action
 * table's bound controls and press lists. The text panel, line edit, slider, seek bar and a few
 * keys are also kept in members.
 */
#include "control_pad.h"

#include "pad_button.h"
#include "seek_bar.h"
#include "tag.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Room between neighbouring keys.
constexpr int kKeyMargin = 2;

// A panel that holds one child filling it.
QWidget* holder(const QString& name, QWidget* child, QWidget* parent) {
    // Zero margins let the child fill the whole panel.
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return panel;
}

}  // namespace

// Row heights of 13, 20, 5, 30, 15, 15 and 2 percent add up to 100. Each built row goes to the
// grid row equal to its m_rows index.
ControlPad::ControlPad(QWidget* parent)
    : GridPanel(u"scGP_Control"_s, equal(1),
                {percent(13), percent(20), percent(5), percent(30), percent(15), percent(15), percent(2)}, parent) {
    m_rows[KeyService] = buildKeyService();
    m_rows[Key] = buildKey();
    m_rows[KeyVolume] = buildKeyVolume();
    m_rows[KeyMove] = buildKeyMove();
    m_rows[Play] = buildPlay();
    m_rows[Setup] = buildSetup();
    m_rows[Track] = buildTrack();
    for (int row = 0; row < RowCount; ++row) {
        addWidget(m_rows[row], row, 0);
    }
}

// Searches all descendants by object name; a missing name gives nullptr, which bindAction treats
// as no button.
PadButton* ControlPad::button(const QString& name) const { return findChild<PadButton*>(name); }

// Keys fill the grid row by row: entry i goes to row i / columnCount, column i % columnCount. A
// null entry still takes its slot and leaves that cell empty.
GridPanel* ControlPad::keyGrid(const QString& name, QList<Band> columns, QList<Band> rows,
                               const QList<std::pair<const char16_t*, const char16_t*>>& keys, QWidget* parent) {
    auto* grid = new GridPanel(name, columns, rows, parent);
    grid->setCellMargin(kKeyMargin);
    const int columnCount = int(columns.size());
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].first == nullptr) {
            continue;
        }
        grid->addWidget(new PadButton(QString::fromUtf16(keys[i].first), QString::fromUtf16(keys[i].second), grid),
                        i / columnCount, i % columnCount);
    }
    return grid;
}

// Keys drawn as symbols carry their command's caption until their painter
// is installed; the caption also names them for tooltips and tests.
GridPanel* ControlPad::buildKeyService() {
    // Four columns make two rows: Eject, Mute, Mode and Power above A to D.
    auto* grid = keyGrid(u"scGP_Key_Service"_s, equal(4), {percent(60), percent(40)},
                         {{u"scB_Eject", u"Eject"},
                          {u"scB_Mute", u"Mute"},
                          {u"scB_Mode", u"Mode"},
                          {u"scB_Power", u"Power"},
                          {u"scB_A", u"A"},
                          {u"scB_B", u"B"},
                          {u"scB_C", u"C"},
                          {u"scB_D", u"D"}},
                         this);
    // A tooltip set here wins over the action's hint, because bindAction fills only an empty
    // tooltip. Eject therefore shows "Eject", not its row's "F10".
    grid->findChild<PadButton*>(u"scB_Eject"_s)->setToolTip(u"Eject"_s);
    return grid;
}

GridPanel* ControlPad::buildKey() {
    // The columns are 17, 66 and 17 percent. The number block takes the middle one, and nothing is
    // put in column 0.
    auto* grid = new GridPanel(u"scGP_Key"_s, {percent(17), percent(66), percent(17)}, equal(1), this);

    scP_Key_Number = new QWidget(grid);
    scP_Key_Number->setObjectName(u"scP_Key_Number"_s);
    // Three columns by four rows: 1 to 9, then Clear, 0 and Select.
    scGP_Key_Number = keyGrid(u"scGP_Key_Number"_s, equal(3), equal(4),
                              {{u"scB_N_1", u"1 .:/"},
                               {u"scB_N_2", u"2 abc"},
                               {u"scB_N_3", u"3 def"},
                               {u"scB_N_4", u"4 ghi"},
                               {u"scB_N_5", u"5 jkl"},
                               {u"scB_N_6", u"6 mno"},
                               {u"scB_N_7", u"7 pqrs"},
                               {u"scB_N_8", u"8 tuv"},
                               {u"scB_N_9", u"9 wxyz"},
                               {u"scB_N_Clear", u"Clear"},
                               {u"scB_N_0", u"0 _"},
                               {u"scB_N_Select", u"Select"}},
                              scP_Key_Number);

    // The text-entry panel: hidden until text mode takes the number pad's place.
    scP_Edit_Text = new QWidget(scP_Key_Number);
    scP_Edit_Text->setObjectName(u"scP_Edit_Text"_s);
    scP_Edit_Text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scGPE_Text = new QLineEdit(scP_Edit_Text);
    scGPE_Text->setObjectName(u"scGPE_Text"_s);
    scGPE_Text->setToolTip(u"Title"_s);
    scGPE_Text->setPlaceholderText(u"Title"_s);
    auto* strip = new QWidget(scP_Edit_Text);
    strip->setObjectName(u"scP_Edit_Text_Button"_s);
    scGPB_Text_Cancel = new PadButton(u"scGPB_Text_Cancel"_s, u"Cancel"_s, strip);
    scGPB_Text_Ok = new PadButton(u"scGPB_Text_Ok"_s, u"Ok"_s, strip);
    for (PadButton* button : {scGPB_Text_Cancel, scGPB_Text_Ok}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setMinimumWidth(64);
    }
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes Cancel and Ok to the right end, and each keeps at least 64 pixels.
    stripLayout->addStretch(1);
    stripLayout->addWidget(scGPB_Text_Cancel);
    stripLayout->addWidget(scGPB_Text_Ok);
    auto* editLayout = new QVBoxLayout(scP_Edit_Text);
    editLayout->setContentsMargins(kKeyMargin, kKeyMargin, kKeyMargin, kKeyMargin);
    editLayout->addWidget(scGPE_Text);
    editLayout->addWidget(strip, 1);
    // A_Edit_TextExecute reads this visibility to choose between opening and closing text mode.
    scP_Edit_Text->hide();

    auto* numberLayout = new QVBoxLayout(scP_Key_Number);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->setSpacing(0);
    numberLayout->addWidget(scP_Edit_Text);
    // The edit panel sits above the number grid, which takes the spare height.
    numberLayout->addWidget(scGP_Key_Number, 1);
    grid->addWidget(scP_Key_Number, 0, 1, 1, 1, {}, 0);

    // One column of four rows holds two keys: Edit in row 0 and the number switch in row 1, with
    // rows 2 and 3 empty. A_1Execute reads the switch's tag.
    auto* side = keyGrid(u"scGridP_Dpo_Button"_s, equal(1), equal(4),
                         {{u"scGPB_Text_Edit", u"Edit"}, {u"scGPB_Switch", u"Number"}}, grid);
    // keyGrid returns only the grid, so the keys are found again by name.
    scGPB_Text_Edit = side->findChild<PadButton*>(u"scGPB_Text_Edit"_s);
    scGPB_Switch = side->findChild<PadButton*>(u"scGPB_Switch"_s);
    scGPB_Switch->setToolTip(u"Switch"_s);
    grid->addWidget(side, 0, 2);
    return grid;
}

GridPanel* ControlPad::buildKeyVolume() {
    // The null middle slot is left for the slider, which goes into column 1 below.
    auto* grid = keyGrid(u"scGP_Key_Volume"_s, {percent(15), percent(70), percent(15)}, equal(1),
                         {{u"scB_V_Down", u"V-"}, {nullptr, nullptr}, {u"scB_V_Up", u"V+"}}, this);
    scTB_Volume = new QSlider(Qt::Horizontal, grid);
    scTB_Volume->setObjectName(u"scTB_Volume"_s);
    // Range 0 to 100, starting at 48. NoFocus keeps the slider from taking keyboard focus.
    scTB_Volume->setRange(0, 100);
    scTB_Volume->setSingleStep(1);
    scTB_Volume->setValue(48);
    scTB_Volume->setToolTip(u"Volume"_s);
    scTB_Volume->setFocusPolicy(Qt::NoFocus);
    setTag(scTB_Volume, 0);
    grid->addWidget(scTB_Volume, 0, 1);
    return grid;
}

GridPanel* ControlPad::buildKeyMove() {
    // Five columns by three rows. Up is at (0,2) and Enter at (1,2) between Left and Right; Down
    // lands at (2,2) as entry 12, and entries 11 and 13 leave the cells beside it empty.
    return keyGrid(u"scGP_Key_Move"_s, equal(5), equal(3),
                   {{u"scB_vol_m", u"P-"},
                    {u"scB_Q", u"?"},
                    {u"scB_Up", u"Up"},
                    {u"scB_Zoom", u"Zoom"},
                    {u"scB_vol_p", u"P+"},
                    {u"scB_Home", u"Home"},
                    {u"scB_Left", u"Left"},
                    {u"scB_Enter", u"Enter"},
                    {u"scB_Right", u"Right"},
                    {u"scB_PopMenu", u"Pop Menu"},
                    {u"scB_Return", u"Return"},
                    {nullptr, nullptr},
                    {u"scB_Down", u"Down"},
                    {nullptr, nullptr},
                    {u"scB_Info", u"Info"}},
                   this);
}

GridPanel* ControlPad::buildPlay() {
    // Entries 2 and 3 keep row 0's last cells free for Rew and Fwd. Stop and Slow take row 1's
    // first two cells, and the half-width pairs fill (1,2) and (1,3).
    auto* grid = keyGrid(u"scGP_Play"_s, equal(4), equal(2),
                         {{u"scB_Play", u"Play"},
                          {u"scB_Pause", u"Pause"},
                          {nullptr, nullptr},
                          {nullptr, nullptr},
                          {u"scB_Stop", u"Stop"},
                          {u"scB_Slow", u"Slow"}},
                         this);
    // As with Eject, this tooltip stays in place of the action's hint "L".
    grid->findChild<PadButton*>(u"scB_Slow"_s)->setToolTip(u"Slow"_s);
    // Wraps one new key in a named, margin-free panel.
    const auto keyPanel = [grid](const QString& panelName, const QString& name, const QString& caption) {
        auto* panel = new QWidget(grid);
        panel->setObjectName(panelName);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PadButton(name, caption, panel));
        return panel;
    };
    grid->addWidget(keyPanel(u"scP_Move_Left"_s, u"scB_Rew"_s, u"Rew"_s), 0, 2);
    grid->addWidget(keyPanel(u"scP_Move_Right"_s, u"scB_Fwd"_s, u"Fwd"_s), 0, 3);
    // Two half-width keys in each of the last two cells of the second row.
    auto* left =
        keyGrid(u"scGP_Move_Left"_s, equal(2), equal(1), {{u"scB_m_10", u"-10"}, {u"scB_Prev", u"Prev"}}, grid);
    auto* right =
        keyGrid(u"scGP_Move_Right"_s, equal(2), equal(1), {{u"scB_Next", u"Next"}, {u"scB_p_10", u"+10"}}, grid);
    // The inner grids keep the room around their own keys.
    grid->addWidget(holder(u"scPanel4"_s, left, grid), 1, 2, 1, 1, {}, 0);
    grid->addWidget(holder(u"scPanel5"_s, right, grid), 1, 3, 1, 1, {}, 0);
    return grid;
}

GridPanel* ControlPad::buildSetup() {
    // Three keys fill row 0, and Record and Setup take row 1's first two cells. The Url/Screen
    // pair goes in (1,2).
    auto* grid = keyGrid(u"scGP_Setup"_s, equal(3), {percent(45), percent(55)},
                         {{u"scB_Subtitle", u"Subtitle"},
                          {u"scB_AR", u"Angle/Rotate"},
                          {u"scB_Audio", u"Audio"},
                          {u"scB_Record", u"Record"},
                          {u"scB_Setup", u"Setup"}},
                         this);
    // This tooltip stays in place of the action's "F8" hint.
    grid->findChild<PadButton*>(u"scB_Setup"_s)->setToolTip(u"Setup"_s);
    auto* pair =
        keyGrid(u"scGridPanel1"_s, equal(2), equal(1), {{u"scB_Url", u"Url"}, {u"scB_Screen_B_M", u"Screen"}}, grid);
    grid->addWidget(pair, 1, 2, 1, 1, {}, 0);
    return grid;
}

QWidget* ControlPad::buildTrack() {
    scGPPB_Track = new SeekBar(this);
    scGPPB_Track->setObjectName(u"scGPPB_Track"_s);
    scGPPB_Track->setRange(0, 100);
    scGPPB_Track->setValue(0);
    auto* panel = holder(u"scP_Track"_s, scGPPB_Track, this);
    // Margins of 2 across and 1 down suit the thin 2 percent row.
    panel->layout()->setContentsMargins(kKeyMargin, 1, kKeyMargin, 1);
    return panel;
}
