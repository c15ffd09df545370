/*
 * Runs LoadMemo on one answer and gathers what it did into one AnswerOutcome: the RecordingView
 * appends each window call and applied delay, and the log sink appends log lines. runLoadMemo sets
 * the family, clears the active player, installs the sink, runs the handler, then removes the
 * sink.
 */
#include "load_memo_glue.h"

#include "answer_parsing.h"
#include "log_router.h"
#include "main_settings.h"
#include "settings.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Records what the handler asks of the window; the text mode applies its own
// delay as the window does.
class RecordingView final : public IAnswerView {
public:
    explicit RecordingView(AnswerOutcome& outcome) : m_outcome(outcome) {}
    void Set_Text_Mode(int mode) override {
        m_outcome.viewCalls << u"Set_Text_Mode "_s + QString::number(mode);
        // Mode 1 asks for 30 s and any other mode for 2 s; the delay is applied at once through
        // Set_Timer_Refresh.
        Main_Settings.n_Key_Press = mode == 1 ? 30 : 2;
        Set_Timer_Refresh();
    }
    void Set_Timer_Refresh() override {
        m_outcome.viewCalls << u"Set_Timer_Refresh"_s;
        m_outcome.appliedDelays << Main_Settings.n_Key_Press;
        // Zeroing after recording means each pending delay is logged once.
        Main_Settings.n_Key_Press = 0;
    }
    void Set_Volume() override { m_outcome.viewCalls << u"Set_Volume"_s; }
    void Set_Track() override { m_outcome.viewCalls << u"Set_Track"_s; }
    void Show_Log_Values() override { m_outcome.viewCalls << u"Show_Log_Values"_s; }
    void Set_Status_Bar() override { m_outcome.viewCalls << u"Set_Status_Bar"_s; }
    void Repaint_Play_Pause() override { m_outcome.viewCalls << u"Repaint_Play_Pause"_s; }
    void Restart_Status_Push() override { m_outcome.viewCalls << u"Restart_Status_Push"_s; }

private:
    AnswerOutcome& m_outcome;
};

}  // namespace

AnswerOutcome runLoadMemo(int family, const QString& sUrl, const QString& sText) {
    // Log lines reach the sink on the application's main thread only.
    static int argc = 1;
    static char name[] = "fuzz_load_memo";
    static char* argv[] = {name, nullptr};
    // Made only when no instance exists and kept for later runs; argc and argv are static because
    // QCoreApplication needs them to outlive it.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    AnswerOutcome outcome;
    Settings.n_TypePlayer = family;
    Settings.s_ActivePlayer.clear();
    Set_Log_Sink([&outcome](const QString& line) { outcome.logLines << line; });
    RecordingView view(outcome);
    LoadMemo(view, u"http://127.0.0.1:1"_s, sUrl, sText);
    // The sink holds a reference to the local outcome, so it is removed before that goes away.
    Set_Log_Sink({});
    return outcome;
}
