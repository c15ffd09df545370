#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

// A short column of links; clicking one reports its index.
class LinkBar : public QWidget {
    Q_OBJECT
public:
    LinkBar(const QString& objectName, const QStringList& captions, QWidget* parent = nullptr);

    QStringList captions() const { return m_captions; }

Q_SIGNALS:
    void itemClicked(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showLinks();

    QStringList m_captions;
    QList<QLabel*> m_links;
};
