#pragma once

#include <QStringList>
#include <QWidget>

// A short column of links; clicking one reports its index.
class LinkBar : public QWidget {
    Q_OBJECT
public:
    LinkBar(const QString& objectName, const QStringList& captions, QWidget* parent = nullptr);

    QStringList captions() const { return m_captions; }

Q_SIGNALS:
    void itemClicked(int index);

private:
    QStringList m_captions;
};
