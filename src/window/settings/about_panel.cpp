#include "about_panel.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AboutPanel::AboutPanel(QWidget* parent)
    : RollUpPanel(u"scExP_About"_s, u"About"_s, parent), scGPMemo_About(new QPlainTextEdit(content())) {
    scGPMemo_About->setObjectName(u"scGPMemo_About"_s);
    // Its fixed-width font comes with its first text (TAboutHandlers): a
    // font of its own costs the start a font file while the panel is shut.
    scGPMemo_About->setLineWrapMode(QPlainTextEdit::NoWrap);
    scGPMemo_About->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scGPMemo_About->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scGPMemo_About);
    setUnrolledHeight(kUnrolledHeight);
    setRolledUp(true);
}
