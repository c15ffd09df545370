#pragma once

// The one place where the LoadMemo target meets the answer handler's
// interface: it runs one answer and tells what the handler did. When the
// interface changes, only this file and its .cpp change.

#include <QList>
#include <QString>
#include <QStringList>

struct AnswerOutcome {
    QStringList viewCalls;     // what the window was told, in order ("Set_Text_Mode 1", "Set_Volume", ...)
    QList<int> appliedDelays;  // the pending poll delay (s) at each Set_Timer_Refresh, 0 = keep the interval
    QStringList logLines;
};

// Runs LoadMemo on one answer for the family (0 Dune HD, 1 Zidoo, 2 Zappiti),
// with no player address, so that the follow-up requests it asks for go nowhere.
AnswerOutcome runLoadMemo(int family, const QString& sUrl, const QString& sText);
