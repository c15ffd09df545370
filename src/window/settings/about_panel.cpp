#include "about_panel.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AboutPanel::AboutPanel(QWidget* parent)
    : RollUpPanel(u"scExP_About"_s, u"About"_s, parent), scGPMemo_About(new QPlainTextEdit(content())) {
    scGPMemo_About->setObjectName(u"scGPMemo_About"_s);
    QFont mono;
    mono.setFamilies({u"Courier New"_s, u"DejaVu Sans Mono"_s, u"Monospace"_s});
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    scGPMemo_About->setFont(mono);
    scGPMemo_About->setLineWrapMode(QPlainTextEdit::NoWrap);
    scGPMemo_About->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scGPMemo_About->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scGPMemo_About);
    setUnrolledHeight(kUnrolledHeight);
    setRolledUp(true);
}
