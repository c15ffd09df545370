#pragma once

#include "grid_panel.h"

class PadButton;
class QLineEdit;
class QSlider;
class SeekBar;

// The Control tab's pad: one column of seven rows (service keys, number pad
// with its text-entry panel, volume, direction keys, play keys, setup keys,
// seek bar) whose heights the window sets by its own height. Every control
// carries its name as objectName; the commands behind the buttons are bound
// to them by name.
class ControlPad : public GridPanel {
    Q_OBJECT
public:
    explicit ControlPad(QWidget* parent = nullptr);

    enum Row { KeyService, Key, KeyVolume, KeyMove, Play, Setup, Track, RowCount };
    // The group that fills a row (scGP_Key_Service ... scP_Track).
    QWidget* rowWidget(Row row) const { return m_rows[row]; }

    // A pad button by its objectName, or null.
    PadButton* button(const QString& name) const;

    QWidget* scP_Key_Number = nullptr;
    GridPanel* scGP_Key_Number = nullptr;
    QWidget* scP_Edit_Text = nullptr;
    QLineEdit* scGPE_Text = nullptr;
    PadButton* scGPB_Text_Ok = nullptr;
    PadButton* scGPB_Text_Cancel = nullptr;
    PadButton* scGPB_Text_Edit = nullptr;
    PadButton* scGPB_Switch = nullptr;
    QSlider* scTB_Volume = nullptr;
    SeekBar* scGPPB_Track = nullptr;

private:
    GridPanel* buildKeyService();
    GridPanel* buildKey();
    GridPanel* buildKeyVolume();
    GridPanel* buildKeyMove();
    GridPanel* buildPlay();
    GridPanel* buildSetup();
    QWidget* buildTrack();

    // A grid of pad buttons; null names leave a cell empty.
    GridPanel* keyGrid(const QString& name, QList<Band> columns, QList<Band> rows,
                       const QList<std::pair<const char16_t*, const char16_t*>>& keys, QWidget* parent);

    QWidget* m_rows[RowCount] = {};
};
