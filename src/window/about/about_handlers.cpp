#include "about_handlers.h"

#include "about_panel.h"
#include "about_text.h"
#include "helpers.h"
#include "link_bar.h"
#include "log_router.h"
#include "main_settings.h"
#include "module_trace.h"
#include "network_host.h"
#include "readme_file.h"
#include "settings.h"
#include "system_info.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The memo's lines as they stand.
QStringList memoLines(const QPlainTextEdit* memo) {
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    return lines;
}

}  // namespace

TAboutHandlers::TAboutHandlers(QWidget* window, AboutPanel* panel, LinkBar* links, std::function<QString()> caption,
                               QObject* parent)
    : QObject(parent), m_window(window), m_panel(panel), m_caption(std::move(caption)), m_openUrl([](const QUrl& url) {
          return QDesktopServices::openUrl(url);
      }) {
    setObjectName(u"AboutHandlers"_s);
    SaveToReadmetxt1 = new QAction(u"Save To Readme.txt"_s, this);
    SaveToReadmetxt1->setObjectName(u"SaveToReadmetxt1"_s);
    connect(SaveToReadmetxt1, &QAction::triggered, this, &TAboutHandlers::SaveToReadmetxt1Click);

    QPlainTextEdit* memo = m_panel->scGPMemo_About;
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this, &TAboutHandlers::showMemoMenu);
    if (links != nullptr) {
        connect(links, &LinkBar::itemClicked, this, [this](int index) {
            const QStringList sites = siteAddresses();
            if (index >= 0 && index < sites.size()) {
                Open_Url(sites[index]);
            }
        });
    }
}

QStringList TAboutHandlers::siteAddresses() {
    // The program's own README: beside the executable (the build puts it
    // there), else the one in the source folder it was built from, for a copy
    // of the program started elsewhere (the demo starts one). The players'
    // makers' support pages follow.
    const QString exe = platform::systemInfo().executablePath();
    const QString beside = QDir(QFileInfo(exe).absolutePath()).filePath(u"README.md"_s);
    const QString readme = QFileInfo::exists(beside) ? beside : QStringLiteral(QARN_SOURCE_README);
    return {QUrl::fromLocalFile(readme).toString(), u"https://dune-hd.com/support/"_s,
            u"https://dune-hd.com/firmware/"_s, u"https://www.zidoo.tv/Support/"_s,
            u"https://zappiti.uservoice.com/knowledgebase"_s};
}

void TAboutHandlers::showMemoMenu(const QPoint& pos) {
    QPlainTextEdit* memo = m_panel->scGPMemo_About;
    std::unique_ptr<QMenu> menu(memo->createStandardContextMenu(pos));
    menu->addSeparator();
    menu->addAction(SaveToReadmetxt1);
    menu->exec(memo->viewport()->mapToGlobal(pos));
}

void TAboutHandlers::App_About() {
    Set_Module(u"App_About"_s, 2267);
    Add_Log(u"Begin"_s);
    TAboutFacts facts;
    facts.caption = m_caption ? m_caption() : QString();
    facts.version = Get_App_Version();
    // The address the built-in server listens on: the computer's own.
    facts.ipLocal = Main_Settings.s_Ip_Local.isEmpty() ? platform::networkHost().localIPv4() : Main_Settings.s_Ip_Local;
    facts.userName = Get_User_Name();
    facts.cntPress = Settings.n_Cnt_Press;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        facts.desktop = screen->virtualGeometry().size();
        facts.screen = screen->geometry().size();
    }
    facts.form = m_window->frameGeometry().size();

    QPlainTextEdit* memo = m_panel->scGPMemo_About;
    memo->setUpdatesEnabled(false);
    if (memo->font().styleHint() != QFont::Monospace) {
        // Set when first needed rather than at the start: the panel is
        // shut until the user opens it.
        QFont mono;
        mono.setFamilies({u"Courier New"_s, u"DejaVu Sans Mono"_s, u"Monospace"_s});
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(13);
        memo->setFont(mono);
    }
    memo->setPlainText(About_Lines(facts, m_window->actions()).join(u'\n'));
    memo->setUpdatesEnabled(true);
    Set_Module(u"App_About"_s, 2403);
    Add_Log(u"end"_s);
}

void TAboutHandlers::SaveToReadmetxt1Click() {
    const QString path = Readme_Path(platform::systemInfo().executablePath());
    Set_Module(u"SaveToReadmetxt"_s, 3807);
    Add_Log(u"Begin: ["_s + path + u']');
    try {
        Write_Readme(path, memoLines(m_panel->scGPMemo_About));
    } catch (const std::exception& e) {
        // Reported like any failure that reaches the application; the panel
        // and its text stay as they are.
        ApplicationEventsException(&e);
    }
}

void TAboutHandlers::Open_Url(const QString& url) {
    // Whether a browser took it is not reported.
    if (m_openUrl) {
        m_openUrl(QUrl(url));
    }
}
