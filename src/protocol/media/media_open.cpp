#include "media_open.h"

#include "command_dispatch.h"
#include "command_line.h"
#include "file_name_codec.h"
#include "helpers.h"
#include "log_router.h"
#include "module_trace.h"
#include "playlist_writer.h"
#include "settings.h"
#include "share_path.h"

#include <QCoreApplication>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The sender of an open command: an action without a help keyword.
class TOpenAction final : public ISendingAction {
public:
    QString helpKeyword() const override { return {}; }
};

QString exceptionMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return u"Unknown exception"_s;
    }
}

TSendCommand openCommandFor(const TSettings& s) {
    if (s.b_M3U) {
        return cmPlayPlaylist;
    }
    if (s.b_DVD) {
        return cmLaunchShareUrl;
    }
    if (s.b_BluRay) {
        return cmPlayBluray;
    }
    if (s.b_ISO) {
        return cmLaunchShareUrl;
    }
    if (s.b_File) {
        return cmPlayFile;
    }
    return cmKey;
}

// Takes what a scan found into the settings that the open command reads
// (both the synchronous and the threaded road).
void storeFound(const T_TmpRec& found, bool random) {
    if (found.b_M3U && !found.b_File) {
        Settings.n_Sort_PLS = random ? poShuffled : poSorted;
    }
    Settings.s_Path_File = found.s_Path_File;
    Settings.b_DVD = found.b_DVD;
    Settings.b_BluRay = found.b_BluRay;
    Settings.b_M3U = found.b_M3U;
    Settings.b_ISO = found.b_ISO;
    Settings.b_File = found.b_File;
}

}  // namespace

// One threaded open: what it was given and what its scan found.
struct TMediaOpen::TFileThread {
    QString s_ThPath;
    QString s_ThPath_File;
    QString s_ThAll_Mask;
    bool b_ThDVD = false;
    bool b_ThBluRay = false;
    bool b_Thm3u = false;
    bool b_ThISO = false;
    bool b_ThFile = false;
    bool random = false;  // Settings.s_Show_Random "On" at the start
    int playListType = 0;

    void Execute(const TScanOptions& options) {
        const T_TmpRec found = Scan_Media(s_ThPath, s_ThAll_Mask, options);
        s_ThPath_File = found.s_Path_File;
        b_ThDVD = found.b_DVD;
        b_ThBluRay = found.b_BluRay;
        b_Thm3u = found.b_M3U;
        b_ThISO = found.b_ISO;
        b_ThFile = found.b_File;
    }
};

QString commandLineMediaPath() {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        return {};
    }
    // The raw bytes, when they are those of the same argument (the toolkit
    // may have taken arguments of its own out of the list).
    const QList<QByteArray> bytes = platform::commandLineBytes();
    if (bytes.size() > 1 && QString::fromLocal8Bit(bytes[1]) == arguments[1]) {
        return decodeFileName(bytes[1]);
    }
    return arguments[1];
}

QString mediaLocalPath(const QString& path) {
    if (!path.startsWith(u"\\\\"_s)) {
        return path;
    }
    const QString local = platform::sharePaths().localPath(path);
    return local.isEmpty() ? path : local;
}

QString mediaShareForm(const QString& path) {
    if (path.startsWith(u"\\\\"_s)) {
        return path;
    }
    const QString mapped = platform::sharePaths().networkPath(path);
    return mapped.startsWith(u"\\\\"_s) ? mapped : QString();
}

void Send_Media_Type(const TSendTargets& targets) {
    Set_Module(u"Send_Media_Type"_s, 0);
    try {
        const TSendCommand command = openCommandFor(Settings);
        if (command == 0) {
            return;
        }
        const QString shareForm = mediaShareForm(Settings.s_Path_File);
        if (shareForm.isEmpty()) {
            Add_Log(u"Media open: ["_s + Settings.s_Path_File +
                    u"] is on no network share, so no player can open it; nothing is sent"_s);
            return;
        }
        const TOpenAction sender;
        Send(&sender, command, shareForm, TSendMode(Settings.n_Thread), Settings.s_ActivePlayer, targets);
    } catch (...) {
        Add_Log(u"Error: [5066] ["_s + exceptionMessage(std::current_exception()) + u']');
    }
}

TMediaOpen::TMediaOpen(QObject* parent) : QObject(parent) {}

TMediaOpen::~TMediaOpen() {
    m_closing = true;
    m_pool.waitForDone();
}

void TMediaOpen::Media_Play() {
    Set_Module(u"Media_Play"_s, 914);
    if (Settings.s_Param2 != u"PLAY"_s) {
        return;
    }
    if (Settings.n_Thread == 1) {
        Send_File_Thread(Settings.s_Param1);
        return;
    }
    TScanOptions options = scanOptionsFromSettings();
    options.busyCursor = m_busyCursor;
    storeFound(Scan_Media(mediaLocalPath(Settings.s_Param1), Media_Mask_Text(), options), options.random);
    Send_Media_Type(m_targets);
}

void TMediaOpen::Send_File_Thread(const QString& path) {
    Set_Module(u"Send_File_Thread"_s, 985);
    try {
        TFileThread thread;
        thread.s_ThPath = mediaLocalPath(path);  // the mount table is read here, on the main thread
        thread.s_ThPath_File = thread.s_ThPath;
        thread.s_ThAll_Mask = Media_Mask_Text();
        const TScanOptions settingsNow = scanOptionsFromSettings();
        thread.random = settingsNow.random;
        thread.playListType = settingsNow.playListType;
        ++m_running;
        m_pool.start([this, thread]() mutable {
            TScanOptions options;
            options.random = thread.random;
            options.playListType = thread.playListType;
            options.cancelled = &m_closing;
            // The cursor belongs to the main thread: the changes go there.
            options.busyCursor = [this](bool busy) {
                QMetaObject::invokeMethod(
                    this,
                    [this, busy]() {
                        if (m_busyCursor) {
                            m_busyCursor(busy);
                        }
                    },
                    Qt::QueuedConnection);
            };
            try {
                thread.Execute(options);
                QMetaObject::invokeMethod(
                    this, [this, thread]() { Deliver(thread); }, Qt::QueuedConnection);
            } catch (const std::exception& e) {
                Add_Log(u"Error: [5025] ["_s + Exception_Text(e, thread.s_ThPath) + u']');
                QMetaObject::invokeMethod(this, &TMediaOpen::finishScan, Qt::QueuedConnection);
            } catch (...) {
                Add_Log(u"Error: [5025] [Unknown exception\r\n"_s + thread.s_ThPath + u']');
                QMetaObject::invokeMethod(this, &TMediaOpen::finishScan, Qt::QueuedConnection);
            }
        });
    } catch (...) {
        Add_Log(u"Error: [5035] ["_s + exceptionMessage(std::current_exception()) + u']');
    }
}

void TMediaOpen::Deliver(const TFileThread& thread) {
    try {
        storeFound(
            {thread.s_ThPath_File, thread.b_ThDVD, thread.b_ThBluRay, thread.b_Thm3u, thread.b_ThISO, thread.b_ThFile},
            thread.random);
        Send_Media_Type(m_targets);
    } catch (...) {
        Add_Log(u"Error: [5065] ["_s + exceptionMessage(std::current_exception()) + u']');
    }
    finishScan();
}

void TMediaOpen::finishScan() {
    --m_running;
    Q_EMIT scanFinished();
}
