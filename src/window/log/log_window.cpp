/*
 * Builds the log window: value fields above a log memo on one page, the latest player answer on a
 * second page, and a status bar. `Log` turns each message into one line, folds a repeat of any of
 * the three newest lines into that line's counter, and otherwise queues it as a new top line.
 * Changes wait in `m_pendingTop`, `m_pendingLine` and `m_pendingClear` until `HeldPaint` calls
 * `applyPendingLines`. `logLine` reads through those queues so that comparisons see the log as it
 * will show. On the first showing the window is placed beside the main window, and `WinRestorer`
 * then applies a saved place where one exists.
 */
#include "log_window.h"

#include "held_paint.h"
#include "log_placement.h"

#include "helpers.h"
#include "key_value.h"
#include "main_settings.h"
#include "module_trace.h"
#include "page_control.h"
#include "settings.h"
#include "status_panels.h"
#include "stay_on_top.h"
#include "switch_button.h"
#include "ui_font.h"
#include "win_restorer.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// The constructor sets it, and the destructor clears it only while it still points at that window.
TF_Log* F_Log = nullptr;

namespace {

// Calls back once a top-level widget that is still hidden is on the screen:
// its first exposure, when the desktop has given it its place and frame.
// Goes with its owner.
class WhenOnScreen final : public QObject {
public:
    // Watches the widget for its `Show` event first, then its native window for an expose that
    // leaves it exposed.
    WhenOnScreen(QWidget* widget, std::function<void()> then, QObject* owner)
        : QObject(owner), m_widget(widget), m_then(std::move(then)) {
        m_widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's native handle exists once the widget is being shown.
        if (watched == m_widget && event->type() == QEvent::Show) {
            // Removed at once, so a later `Show` cannot start the watch again.
            m_widget->removeEventFilter(this);
            if (QWindow* window = m_widget->windowHandle()) {
                m_window = window;
                window->installEventFilter(this);
            } else {
                // With no native window there is no expose to wait for, so the callback runs right
                // away.
                done();
            }
        } else if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            done();
        }
        // Always returns false, so the watched objects still receive every event.
        return false;
    }

private:
    void done() {
        // `deleteLater` only takes effect in the event loop, so this object stays alive while
        // `m_then` runs and while `eventFilter` returns.
        deleteLater();
        m_then();
    }

    QWidget* m_widget;
    // Stays null until `Show`; before then it never equals `watched`.
    QWindow* m_window = nullptr;
    std::function<void()> m_then;
};

// The local time of day in the system's long format, without a time zone.
// The format is read once, and the text made once a second: a busy log
// writes many lines in the same second, and reading the wall clock asks the
// system for its time zone each time. A steady clock tells when the second
// is over.
QString timeText() {
    static const QString format = []() {
        QString text = QLocale::system().timeFormat(QLocale::LongFormat);
        // Drops the time-zone letter and closes the double space it leaves. For example "h:mm:ss
        // AP t" becomes "h:mm:ss AP".
        text.remove(u't').replace(u"  "_s, u" "_s);
        return text.trimmed();
    }();
    static QElapsedTimer sinceMade;
    static qint64 servesMs = 0;
    static QString shown;
    // A format with milliseconds changes within a second, so a cached text would be stale; each
    // call makes it anew.
    if (format.contains(u'z')) {
        return QLocale::system().toString(QTime::currentTime(), format);
    }
    if (!sinceMade.isValid() || sinceMade.elapsed() >= servesMs) {
        const QTime now = QTime::currentTime();
        sinceMade.start();
        // The text serves for the rest of the current second: made at 12:00:07.300, it serves 700
        // ms, until 12:00:08.
        servesMs = 1000 - now.msec();
        shown = QLocale::system().toString(QTime(now.hour(), now.minute(), now.second()), format);
    }
    return shown;
}

// Lines of a memo; a trailing empty line does not count.
int lineCount(const QPlainTextEdit* memo) {
    const QTextDocument* document = memo->document();
    // An empty document still has one block, so emptiness is checked apart.
    if (document->isEmpty()) {
        return 0;
    }
    int count = document->blockCount();
    // A text ending in a newline has an empty last block: "a\nb\n" gives three blocks and a count
    // of 2.
    if (document->lastBlock().text().isEmpty()) {
        --count;
    }
    return count;
}

void insertAtTop(QPlainTextEdit* memo, const QString& text) {
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::Start);
    // The newline joins the new text to the old first line; an empty memo gets none, so no empty
    // line is left at the end.
    cursor.insertText(memo->document()->isEmpty() ? text : text + u'\n');
}

void replaceLine(QPlainTextEdit* memo, int line, const QString& text) {
    const QTextBlock block = memo->document()->findBlockByNumber(line);
    // A line number past the end changes nothing.
    if (!block.isValid()) {
        return;
    }
    QTextCursor cursor(block);
    // Selects up to the block's end but not its line break, so only that line's text is replaced.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

QLineEdit* valueField(const QString& name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFont(uiFont(kLogFieldPx));
    field->setPlaceholderText(hint);
    field->setToolTip(hint);
    // Narrow enough for six to a row; the row shares its width by the
    // hints' widths, so that every hint shows whole.
    field->setMinimumWidth(0);
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return field;
}

QHBoxLayout* fieldRow(const QList<QLineEdit*>& fields) {
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    for (QLineEdit* field : fields) {
        // The stretch factor is the hint's width plus 12 pixels. Hints 40 and 80 pixels wide give
        // factors 52 and 92.
        row->addWidget(field, field->fontMetrics().horizontalAdvance(field->placeholderText()) + 12);
    }
    return row;
}

}  // namespace

TF_Log::TF_Log(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"F_Log"_s);
    setWindowTitle(u"Log"_s);
    setFont(uiFont(kLogTextPx));
    setMinimumSize(420, 368);
    resize(433, 698);
    // Closing it never ends the program; the main window does.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Page 0 holds the values and the log; `Show_Log_Values` checks for page 1, the answer page.
    scGPPC_Log = new PageControl(u"scGPPC_Log"_s, {}, this);
    scGPPC_Log->addPage(buildLogPage(), u"Log"_s, -1);
    scGPPC_Log->addPage(buildResponsePage(), u"Responce"_s, -1);
    scGPPC_Log->setCurrentIndex(0);

    scSB_Log = new StatusPanels(u"scSB_Log"_s, this);
    scSB_Log->addPanel(350, Qt::AlignLeft);
    scSB_Log->addPanel(50, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scGPPC_Log, 1);
    layout->addWidget(scSB_Log);

    F_Log = this;
    if (WinRestorer) {
        // The destructor removes it again while `WinRestorer` still exists.
        WinRestorer->addWindow(&m_placement);
    }
    // Resets the repeat counters and the line count before any `Log` call.
    FormCreate();
}

TF_Log::~TF_Log() {
    if (WinRestorer) {
        WinRestorer->removeWindow(&m_placement);
    }
    // A different window assigned to `F_Log` since then stays set.
    if (F_Log == this) {
        F_Log = nullptr;
    }
}

QWidget* TF_Log::buildLogPage() {
    auto* page = new QWidget(this);
    page->setObjectName(u"scGPPClP_Log"_s);
    auto* values = new QWidget(page);
    values->setObjectName(u"scGPP_Value"_s);
    // Fixed so that the seven rows of fields keep their height and the memo takes the rest.
    values->setFixedHeight(240);

    scGPE_Title = valueField(u"scGPE_Title"_s, u"Title"_s, values);
    scGPE_File_Url = valueField(u"scGPE_File_Url"_s, u"Url"_s, values);
    scGPE_Active_Player = valueField(u"scGPE_Active_Player"_s, u"Active Player"_s, values);
    scGPE_Firmware = valueField(u"scGPE_Firmware"_s, u"Firmware"_s, values);
    scGPE_Model = valueField(u"scGPE_Model"_s, u"Model"_s, values);
    scGPE_Product_Id = valueField(u"scGPE_Product_Id"_s, u"Product Id"_s, values);
    scGPE_Code = valueField(u"scGPE_Code"_s, u"Code"_s, values);
    scGPE_Playback_Status = valueField(u"scGPE_Playback_Status"_s, u"Playback Status"_s, values);
    scGPE_Player_State = valueField(u"scGPE_Player_State"_s, u"Player State"_s, values);
    scGPE_PV = valueField(u"scGPE_PV"_s, u"Protocol Version"_s, values);
    scGPE_Pos_Current = valueField(u"scGPE_Pos_Current"_s, u"Current Position"_s, values);
    scGPE_Pos_Max = valueField(u"scGPE_Pos_Max"_s, u"Max. Position"_s, values);
    scGPE_Pos_Volume = valueField(u"scGPE_Pos_Volume"_s, u"Volume"_s, values);
    scGPE_Track_Pos_Volume = valueField(u"scGPE_Track_Pos_Volume"_s, u"Track Volume"_s, values);
    scGPE_Interval_Refresh = valueField(u"scGPE_Interval_Refresh"_s, u"Interval Refresh"_s, values);
    scGPE_Joy = valueField(u"scGPE_Joy"_s, u"Joystick"_s, values);
    scGPE_Error_Description = valueField(u"scGPE_Error_Description"_s, u"Error Description"_s, values);
    scGPE_Text = valueField(u"scGPE_Text"_s, u"Text"_s, values);
    scGPE_Param_1 = valueField(u"scGPE_Param_1"_s, u"Parametr 1"_s, values);

    auto* valueLayout = new QVBoxLayout(values);
    valueLayout->setContentsMargins(4, 4, 4, 4);
    valueLayout->setSpacing(3);
    valueLayout->addLayout(fieldRow({scGPE_Title}));
    valueLayout->addLayout(fieldRow({scGPE_File_Url}));
    valueLayout->addLayout(fieldRow({scGPE_Active_Player}));
    valueLayout->addLayout(fieldRow({scGPE_Firmware, scGPE_Model, scGPE_Product_Id}));
    valueLayout->addLayout(fieldRow({scGPE_Code, scGPE_Playback_Status, scGPE_Player_State, scGPE_PV}));
    valueLayout->addLayout(fieldRow({scGPE_Pos_Current, scGPE_Pos_Max, scGPE_Pos_Volume, scGPE_Track_Pos_Volume,
                                     scGPE_Interval_Refresh, scGPE_Joy}));
    valueLayout->addLayout(fieldRow({scGPE_Error_Description, scGPE_Text, scGPE_Param_1}));

    scMemo_Log = new QPlainTextEdit(page);
    scMemo_Log->setObjectName(u"scMemo_Log"_s);
    scMemo_Log->setPlaceholderText(u"Log QARN"_s);
    scMemo_Log->setLineWrapMode(QPlainTextEdit::NoWrap);
    scMemo_Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scMemo_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo is edited on every paint batch; with undo on, the document would keep every edit.
    scMemo_Log->setUndoRedoEnabled(false);
    // `Log` brackets its changes with `hold` and `changed`; this callback brings the queued lines
    // into the memo.
    m_logPaint = new HeldPaint(scMemo_Log, HeldPaint::kPeriodMs, [this]() { applyPendingLines(); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(values);
    layout->addWidget(scMemo_Log, 1);
    return page;
}

QWidget* TF_Log::buildResponsePage() {
    auto* page = new QWidget(this);
    page->setObjectName(u"scGPPCP_Response"_s);
    auto* strip = new QWidget(page);
    scGPS_Wrap = new SwitchButton(strip);
    scGPS_Wrap->setObjectName(u"scGPS_Wrap"_s);
    scGPS_Wrap->setToolTip(u"Wrap"_s);
    // Checked, to match the `WidgetWidth` wrap set below; it is connected only afterwards, so this
    // call runs no slot.
    scGPS_Wrap->setChecked(true);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    stripLayout->addWidget(scGPS_Wrap);
    stripLayout->addStretch(1);

    scMemo_Response = new QPlainTextEdit(page);
    scMemo_Response->setObjectName(u"scMemo_Response"_s);
    scMemo_Response->setFont(uiFont(15));
    scMemo_Response->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    scMemo_Response->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scMemo_Response->setUndoRedoEnabled(false);
    connect(scGPS_Wrap, &SwitchButton::toggled, this, &TF_Log::scGPS_WrapChangeState);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(scMemo_Response, 1);
    return page;
}

void TF_Log::FormCreate() {
    // `n_Count_All` counts the lines the memo holds, or will hold after the next paint.
    for (int k = 0; k < 3; ++k) {
        s_Line[k].clear();
        n_Cnt_Line[k] = 0;
    }
    n_Count_All = 0;
}

void TF_Log::setVisible(bool visible) {
    // `FormShow` runs only on a change from hidden to shown, not when `setStayOnTop` shows the
    // window again for new flags, and it runs before the window appears.
    if (visible && !isVisible() && !m_changingFlags) {
        FormShow();
    }
    QWidget::setVisible(visible);
}

void TF_Log::setStayOnTop(bool on) {
    // Showing the window again for the new flags is no showing of its own.
    m_changingFlags = true;
    ::setStayOnTop(this, on);
    m_changingFlags = false;
}

void TF_Log::FormShow() {
    if (!m_placedOnce) {
        // The saved place, where there is one, overrides this one.
        m_placedOnce = true;
        placeBesideMainWindow();
    }
    if (WinRestorer) {
        WinRestorer->Restore_Section(nullptr, m_placement);
    }
}

void TF_Log::placeBesideMainWindow() {
    QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (main == nullptr) {
        return;
    }
    if (!main->isVisible()) {
        // Opened while the main window comes up (the log switch was on at
        // the start): the main window's place is not known before it is on
        // the screen. Placed then, unless a saved place stands.
        new WhenOnScreen(
            main,
            [this]() {
                // The main window is on screen by now, so this call takes the placing branch.
                placeBesideMainWindow();
                if (WinRestorer) {
                    // `FormShow`'s restore already ran before this late placing, so it is repeated
                    // to let a saved place win again.
                    WinRestorer->Restore_Section(nullptr, m_placement);
                }
            },
            this);
        return;
    }
    if (main->screen() == nullptr) {
        return;
    }
    // This window's frame is not known before it is first shown: the main
    // window's stands in for it.
    const QSize frame = main->frameGeometry().size() - main->size();
    const QRect place = Log_Place_Beside(main->frameGeometry(), size() + frame, main->screen()->availableGeometry());
    // Only the height follows the result, less the borders; the width stays as it is.
    resize(width(), place.height() - frame.height());
    // `move` places a top-level window by its frame, which is what `place` describes.
    move(place.topLeft());
}

void TF_Log::closeEvent(QCloseEvent* event) {
    // The placement is saved before `closed` is sent; accepting the event then hides the window.
    FormCloseQuery();
    FormClose();
    event->accept();
}

void TF_Log::FormCloseQuery() {
    if (!WinRestorer) {
        return;
    }
    try {
        WinRestorer->Save_Section(nullptr, m_placement);
    } catch (const std::exception& e) {
        // An unwritable settings file is logged; the window still closes and
        // its switch goes off with it.
        ApplicationEventsException(&e);
    }
}

void TF_Log::FormClose() { Q_EMIT closed(); }

void TF_Log::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    MoveMessage();
}

void TF_Log::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormCanResize();
}

void TF_Log::MoveMessage() { Q_EMIT placementChanged(); }

void TF_Log::FormCanResize() { MoveMessage(); }

void TF_Log::scGPS_WrapChangeState(bool on) {
    scMemo_Response->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TF_Log::Log(const QString& sPar_Str) {
    if (!isVisible()) {
        return;
    }
    // One memo line per message: line breaks become "; ".
    QString message = Trim_Controls(sPar_Str).replace(u"\r\n"_s, u"; "_s);
    // Handles the lone CR or LF left after the CRLF pass. Doing CRLF first makes it one "; " and
    // not two.
    message.replace(u'\r', u"; "_s).replace(u'\n', u"; "_s);

    bool matches[3] = {};
    for (int k = 0; k < 3 && n_Count_All > k; ++k) {
        const QString line = logLine(k);
        // Stored lines read "[time]: text" or "[time][module][n]: text"; what follows the first
        // "]:" is compared.
        const qsizetype mark = line.indexOf(u"]:"_s);
        s_Line[k] = Trim_Controls(mark < 0 ? line : line.sliced(mark + 2));
        matches[k] = s_Line[k] == message;
    }
    // A message may match more than one of the three lines; each match is counted below.
    const bool repeat = matches[0] || matches[1] || matches[2];

    // No painting until the changes are made; then they paint together with
    // those that follow soon.
    m_logPaint->hold();
    bool emptied = false;
    // At `kMaxLines` (500) the memo is emptied at the next paint and every queued change is
    // dropped; this message then starts the fresh log.
    if (n_Count_All >= kMaxLines) {
        m_pendingClear = true;
        m_pendingTop.clear();
        m_pendingLine.clear();
        n_Count_All = 0;
        emptied = true;
    }

    const QString time = timeText();
    // Each matching line gets the current time, the traced module and its raised count. Its first
    // repeat reads "[time][module][1]: text".
    if (repeat && !emptied) {
        const QString module = Module_Trace().s_Module;
        for (int k = 0; k < 3; ++k) {
            if (matches[k]) {
                ++n_Cnt_Line[k];
                replaceLogLine(
                    k, u'[' + time + u"]["_s + module + u"]["_s + QString::number(n_Cnt_Line[k]) + u"]: "_s + s_Line[k]);
            }
        }
    } else {
        // A new top line shifts every line down, so counts kept for positions 0 to 2 no longer fit
        // them.
        for (int& count : n_Cnt_Line) {
            count = 0;
        }
        // Prepended, because `m_pendingTop` is newest first, like the memo.
        m_pendingTop.prepend(u'[' + time + u"]: "_s + message);
        // A repeat that met the emptying shows again as the first line; like
        // any repeat it is not counted.
        if (!repeat) {
            ++n_Count_All;
        }
    }
    m_logPaint->changed();
}

QString TF_Log::logLine(int k) const {
    if (k < m_pendingTop.size()) {
        return m_pendingTop.at(k);
    }
    const int line = k - int(m_pendingTop.size());
    if (m_pendingClear) {
        // A pending clear will remove the memo's old lines, so they read as empty.
        return {};
    }
    const auto replaced = m_pendingLine.constFind(line);
    // A number past the memo's end gives an invalid block, whose text is empty.
    return replaced != m_pendingLine.cend() ? *replaced : scMemo_Log->document()->findBlockByNumber(line).text();
}

void TF_Log::replaceLogLine(int k, const QString& text) {
    // Uses the same mapping as `logLine`. After a pending clear, a replacement for an old memo
    // line is dropped, since that line will be gone.
    if (k < m_pendingTop.size()) {
        m_pendingTop[k] = text;
    } else if (!m_pendingClear) {
        // Keyed by memo line, so a later replacement of the same line overwrites the earlier one.
        m_pendingLine.insert(k - int(m_pendingTop.size()), text);
    }
}

void TF_Log::applyPendingLines() {
    if (m_pendingClear) {
        scMemo_Log->clear();
        m_pendingClear = false;
    }
    // Replacements go before the insert at the top, because their numbers count the memo's lines
    // before the new lines push them down.
    for (auto line = m_pendingLine.cbegin(); line != m_pendingLine.cend(); ++line) {
        replaceLine(scMemo_Log, line.key(), line.value());
    }
    m_pendingLine.clear();
    if (!m_pendingTop.isEmpty()) {
        // All new lines go in as one insert, newest first.
        insertAtTop(scMemo_Log, m_pendingTop.join(u'\n'));
        m_pendingTop.clear();
    }
}

QString TF_Log::logText() {
    // Edits the memo now instead of at the next paint, so the text has no queued line missing.
    applyPendingLines();
    return scMemo_Log->toPlainText();
}

void TF_Log::Memo(const QString& sPar_Str) {
    if (!isVisible()) {
        return;
    }
    // With `n_TypePlayer` 1 the answers pile up newest first; any other value shows only the
    // latest answer.
    if (Settings.n_TypePlayer == 1) {
        // Strictly greater: the memo is emptied once it holds 251 lines, before the next answer
        // goes in.
        if (lineCount(scMemo_Response) > kMaxAnswerLines) {
            scMemo_Response->clear();
        }
        insertAtTop(scMemo_Response, sPar_Str);
    } else {
        scMemo_Response->setPlainText(sPar_Str);
    }
    // Leaves the cursor at the start of the text, with its first character selected.
    QTextCursor cursor(scMemo_Response->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    scMemo_Response->setTextCursor(cursor);
}

void TF_Log::Show_Log_Values(const T_Main_Settings& state, const QString& activePlayer) {
    if (isVisible()) {
        // The answer is copied only while page 1, the answer page, is current.
        if (scGPPC_Log->currentIndex() == 1) {
            Memo(state.s_Responce);
        }
        scGPE_Error_Description->setText(state.s_Error_Description);
        scGPE_Text->setText(state.s_Text);
        scGPE_Code->setText(state.s_Code_Status);
        scGPE_File_Url->setText(state.s_File_Url);
        scGPE_Title->setText(state.s_Title);
        scGPE_Playback_Status->setText(state.s_Playback_State);
        scGPE_Player_State->setText(state.s_Player_State);
        scGPE_Pos_Current->setText(QString::number(state.n_PosCurr));
        scGPE_Pos_Max->setText(QString::number(state.n_PosMaxVal));
        scGPE_Pos_Volume->setText(QString::number(state.n_Pos_Volume));
        scGPE_Track_Pos_Volume->setText(QString::number(state.n_Track_Pos_Volume));
        // A protocol version below 1 shows as an empty field.
        scGPE_PV->setText(state.n_Protocol_Version < 1 ? QString() : QString::number(state.n_Protocol_Version));
        scGPE_Model->setText(state.s_Model);
        scGPE_Active_Player->setText(activePlayer);
        scGPE_Firmware->setText(state.s_Firmware);
        scGPE_Product_Id->setText(state.s_Product_Id);
        // Nothing writes the first parameter; the field stays empty.
        scGPE_Param_1->clear();
    }
    scGPE_Interval_Refresh->setText(QString::number(state.n_Interval_Refresh));
}
