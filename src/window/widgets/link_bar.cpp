#include "link_bar.h"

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
        // The index travels as the link's target; the label draws it in the
        // palette's link colour.
        auto* link = new QLabel(u"<a href=\"%1\">%2</a>"_s.arg(i).arg(captions[i].toHtmlEscaped()), this);
        link->setObjectName(objectName + u"_Item"_s + QString::number(i));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(link, &QLabel::linkActivated, this,
                [this](const QString& target) { Q_EMIT itemClicked(target.toInt()); });
        layout->addWidget(link);
    }
}
