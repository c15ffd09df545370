#pragma once

#include "rollup_panel.h"

class QPlainTextEdit;

// The About panel at the bottom of the Settings tab: rolled up as created,
// its help text in a fixed-pitch memo. The text is built each time the panel
// starts to roll (see `changingRollUpState`).
class AboutPanel : public RollUpPanel {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);

    static constexpr int kUnrolledHeight = 504;

    QPlainTextEdit* scGPMemo_About;
};
