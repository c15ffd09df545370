#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class AboutPanel;
class LinkBar;
class QAction;
class QWidget;

// The About panel's work: the help text built whenever the panel rolls, the
// memo's "Save To Readme.txt", and the Settings tab's five links opened in
// the user's browser.
class TAboutHandlers : public QObject {
    Q_OBJECT
public:
    // Opens an address; false when nothing could open it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // `window` gives the actions and the size the text lists, `caption` the
    // caption it shows.
    TAboutHandlers(QWidget* window, AboutPanel* panel, LinkBar* links, std::function<QString()> caption,
                   QObject* parent = nullptr);

    // Builds the help text afresh into the memo.
    void App_About();
    // Saves the memo's lines (as built, or as the user edited them) as Readme.txt.
    void SaveToReadmetxt1Click();
    // Opens `url` in the default browser; nothing happens where none is set.
    void Open_Url(const QString& url);

    // The addresses of the five links, in their order.
    static QStringList siteAddresses();
    // Tests put their own opener in place of the desktop's.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The memo's context-menu item.
    QAction* SaveToReadmetxt1 = nullptr;

private:
    void showMemoMenu(const QPoint& pos);

    QWidget* m_window;
    AboutPanel* m_panel;
    std::function<QString()> m_caption;
    UrlOpener m_openUrl;
};
