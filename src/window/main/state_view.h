#pragma once

#include "answer_parsing.h"

#include <QList>
#include <QObject>

class ControlPad;
class PadCommands;
class PaintedValue;
class QTimer;
class StatePoll;
class StatusPanels;
class TStatusPush;
class VolumeControl;
class WindowLayout;

// What a player's answer refreshes on the window: the text-entry panel, the
// poll's period, the volume slider and Mute button, the seek bar and its
// time text, the log window's value fields, the status bar and the Play and
// Pause glyphs; then it restarts the status push, which follows 50 ms after
// the last of a burst of answers.
class StateView : public QObject, public IAnswerView {
    Q_OBJECT
public:
    StateView(ControlPad* pad, PadCommands* commands, WindowLayout* layout, StatePoll* poll, VolumeControl* volume,
              StatusPanels* statusBar, TStatusPush* push, QObject* parent);

    void Set_Text_Mode(int mode) override;
    void Set_Timer_Refresh() override;
    void Set_Volume() override;
    void Set_Track() override;
    void Show_Log_Values() override;
    void Set_Status_Bar() override;
    void Repaint_Play_Pause() override;
    void Restart_Status_Push() override;
    // Says "No answer from" the active player in the status bar and greys the
    // play state and the seek bar, until the next answer.
    void Show_No_Answer() override;
    static QString noAnswerText(const QString& entry);

    // Says in the status bar that no player is set (the active entry has no
    // address, as the default "Dune" entry) and how to add one; takes the
    // words back once a player with an address is chosen.
    void Show_Player_Missing();
    static QString noPlayerText();
    // Another player became active: what the previous one reported goes,
    // until the new one answers.
    void Forget_Player();

private:
    // An answer came, or another player was chosen: what shows is live again.
    void showLive();

    ControlPad* m_pad;
    PadCommands* m_commands;
    WindowLayout* m_layout;
    StatePoll* m_poll;
    VolumeControl* m_volume;
    StatusPanels* m_statusBar;
    TStatusPush* m_push;
    QList<PaintedValue*> m_playbackSymbols;  // Play and Pause
    // The words of Show_No_Answer while they stand, else empty.
    QString m_noAnswer;
};
