#include "link_bar.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LinkBar::LinkBar(const QString& objectName, const QStringList& captions, QWidget* parent)
    : QWidget(parent), m_captions(captions) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* link = new QLabel(this);
        link->setObjectName(objectName + u"_Item"_s + QString::number(i));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(link, &QLabel::linkActivated, this,
                [this](const QString& target) { Q_EMIT itemClicked(target.toInt()); });
        layout->addWidget(link);
        m_links << link;
    }
    showLinks();
}

void LinkBar::showLinks() {
    // The index travels as the link's target. The colour is written out:
    // a label takes the link colour of the style in force when its text is
    // set and keeps it through a change of style.
    const QString color = palette().color(QPalette::Link).name();
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        m_links[i]->setText(
            u"<a href=\"%1\" style=\"color:%2\">%3</a>"_s.arg(i).arg(color, m_captions[i].toHtmlEscaped()));
    }
}

void LinkBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        showLinks();
    }
}
