#pragma once

#include "placed_window.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class HeldPaint;
class PageControl;
class QLineEdit;
class QPlainTextEdit;
class StatusPanels;
struct T_Main_Settings;
class SwitchButton;

// The log window: diagnostic lines, newest on top, with repeats folded into
// a counter; the live player state in value fields above them; and on its
// second page the text of the latest player answer. It keeps its placement in
// the settings file under its name and lives as long as the main window.
class TF_Log : public QWidget {
    Q_OBJECT
public:
    explicit TF_Log(QWidget* parent = nullptr);
    ~TF_Log() override;

    // Adds one line (main thread only); ignored while the window is hidden.
    // Runs no other events: the line paints with its neighbours soon after.
    void Log(const QString& sPar_Str);
    // The log's text as it shows once painted, newest line first: lines
    // still kept aside for the next paint included.
    QString logText();

    // Shows one answer on the "Responce" page; ignored while hidden.
    void Memo(const QString& sPar_Str);

    // Restores the saved placement every time the window is shown.
    void setVisible(bool visible) override;
    // Keeps the window above others, or not, where it stands now.
    void setStayOnTop(bool on);

    // Mirrors the live player state into the value fields (while shown) and
    // the latest answer into the "Responce" page (while that page shows);
    // the refresh period always.
    void Show_Log_Values(const T_Main_Settings& state, const QString& activePlayer);

    static constexpr int kMaxLines = 500;
    static constexpr int kMaxAnswerLines = 250;

    PageControl* scGPPC_Log;
    QLineEdit* scGPE_Title;
    QLineEdit* scGPE_File_Url;
    QLineEdit* scGPE_Active_Player;
    QLineEdit* scGPE_Firmware;
    QLineEdit* scGPE_Model;
    QLineEdit* scGPE_Product_Id;
    QLineEdit* scGPE_Code;
    QLineEdit* scGPE_Playback_Status;
    QLineEdit* scGPE_Player_State;
    QLineEdit* scGPE_PV;
    QLineEdit* scGPE_Pos_Current;
    QLineEdit* scGPE_Pos_Max;
    QLineEdit* scGPE_Pos_Volume;
    QLineEdit* scGPE_Track_Pos_Volume;
    QLineEdit* scGPE_Interval_Refresh;
    QLineEdit* scGPE_Joy;
    QLineEdit* scGPE_Error_Description;
    QLineEdit* scGPE_Text;
    QLineEdit* scGPE_Param_1;
    QPlainTextEdit* scMemo_Log;
    SwitchButton* scGPS_Wrap;
    QPlainTextEdit* scMemo_Response;
    StatusPanels* scSB_Log;

Q_SIGNALS:
    // The user closed the window.
    void closed();
    // The window moved or was resized.
    void placementChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildLogPage();
    QWidget* buildResponsePage();

    void FormCreate();
    void FormShow();
    // Where the window opens when no place of its own is saved.
    void placeBesideMainWindow();
    void FormCloseQuery();
    void FormClose();
    void FormCanResize();
    void MoveMessage();
    void scGPS_WrapChangeState(bool on);

    // Line `k` of the log (0 the newest), lines kept aside included.
    QString logLine(int k) const;
    void replaceLogLine(int k, const QString& text);
    // Brings the lines kept aside into the memo, in one edit.
    void applyPendingLines();

    // Lines logged since the last paint are kept aside and go into the memo
    // together just before it paints: a burst of lines (a server under a
    // flood of requests logs nine for each) costs one edit of the memo, and
    // no more than the memo's bound of them.
    QStringList m_pendingTop;           // new lines, newest first
    QHash<int, QString> m_pendingLine;  // new text for lines of the memo
    bool m_pendingClear = false;        // the memo is emptied first

    // The newest lines as last compared, and how often each was repeated.
    QString s_Line[3];
    int n_Cnt_Line[3] = {};
    int n_Count_All = 0;

    // The log paints its lines in batches, never from inside Log.
    HeldPaint* m_logPaint = nullptr;
    WidgetPlacement m_placement{this};
    bool m_changingFlags = false;
    bool m_placedOnce = false;
};

// The one log window; null until the log switch first creates it.
extern TF_Log* F_Log;
