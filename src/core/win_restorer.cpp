/*
 * Reads and writes the settings file. Restore fills a fresh TSettings from the file's text keys,
 * using the table's defaults for absent ones. Save writes the placement of every registered window
 * and then those keys. The section helpers read or write one window's placement, and Restore_Tree
 * rebuilds a tree from numbered items. Each operation loads its own IniDocument from mIniFile
 * unless it is given one. A save goes to mSaveFile and then makes that file the one later reads
 * use. Notes about an unusual location are kept once each in mNotes.
 */
#include "win_restorer.h"

#include "durable_file.h"
#include "errors.h"
#include "helpers.h"
#include "ini_document.h"
#include "ini_location.h"
#include "key_value.h"
#include "log_router.h"
#include "placement_limits.h"
#include "system_info.h"

#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

std::unique_ptr<TWinRestorer> WinRestorer;

namespace {

const QString kPlayers = QStringLiteral("Players");
const QString kSettings = QStringLiteral("Settings");
const QString kJoystick = QStringLiteral("Joystick");
const QString kCountPress = QStringLiteral("Count_Press");

// One text setting: its section, its key, the TSettings member it maps to and the value used when
// the key is absent. Restore and Save both walk the same table through the member pointer. The
// section refers to one of the strings above, which are defined before the table.
struct TextKey {
    const QString& section;
    QString key;
    QString TSettings::*field;
    QString defaultValue;
};

// The text keys in the order they are written; Count_Press goes after
// Video_Mask. The scan range is read only: the user writes it by hand.
const std::array<TextKey, 39> kWrittenKeys{{
    {kPlayers, u"Players"_s, &TSettings::s_Players, u"Dune"_s},
    {kPlayers, u"Active_Player"_s, &TSettings::s_ActivePlayer, u"Dune"_s},
    {kSettings, u"Active_Page"_s, &TSettings::s_ActivePage, u"Control"_s},
    {kSettings, u"Active_Style"_s, &TSettings::s_ActiveStyle, u"Smokey Quartz Kamri"_s},
    {kSettings, u"Form_OnTop"_s, &TSettings::s_Form_On_Top, u"Off"_s},
    {kSettings, u"Show_Log"_s, &TSettings::s_Show_Log, u"Off"_s},
    {kSettings, u"Show_Library"_s, &TSettings::s_Show_Library, u"Off"_s},
    {kSettings, u"Random"_s, &TSettings::s_Show_Random, u"Off"_s},
    {kSettings, u"Glue"_s, &TSettings::s_Show_Glue, u"Off"_s},
    {kSettings, u"Show_Cover"_s, &TSettings::s_Show_Cover, u"Off"_s},
    {kSettings, u"Show_Number"_s, &TSettings::s_Show_Number, u"Off"_s},
    {kSettings, u"Pop_Menu"_s, &TSettings::s_Pop_Menu, u"Off"_s},
    {kSettings, u"Mini_Control"_s, &TSettings::s_Mini_Control, u"Off"_s},
    {kSettings, u"Show_Control"_s, &TSettings::s_Show_Control, u"Off"_s},
    {kSettings, u"Audio_Mask"_s, &TSettings::s_Audio_Mask,
     u"*.MP3;*.FLAC;*.APE;*.WAV;*.WV;*.AAC;*.M4A;*.OGG;*.WMA;*.ISO;"_s},
    {kSettings, u"Video_Mask"_s, &TSettings::s_Video_Mask, u"*.AVI;*.MKV;*.VOB;*.TS;*.MP4;*.M2TS;"_s},
    {kJoystick, u"Joystick"_s, &TSettings::s_Joystick, u"Off"_s},
    {kJoystick, u"B_MODE"_s, &TSettings::s_BTN_MODE, u""_s},
    {kJoystick, u"B_CLEAR"_s, &TSettings::s_BTN_CLEAR, u""_s},
    {kJoystick, u"B_TOPMENU"_s, &TSettings::s_BTN_TOPMENU, u""_s},
    {kJoystick, u"B_ZOOM"_s, &TSettings::s_BTN_ZOOM, u""_s},
    {kJoystick, u"B_SELECT"_s, &TSettings::s_BTN_SELECT, u"B7"_s},
    {kJoystick, u"B_PLAY"_s, &TSettings::s_BTN_PLAY, u"B8"_s},
    {kJoystick, u"B_ENTER"_s, &TSettings::s_BTN_ENTER, u"B1"_s},
    {kJoystick, u"B_RETURN"_s, &TSettings::s_BTN_RETURN, u"B2"_s},
    {kJoystick, u"B_POPUP"_s, &TSettings::s_BTN_POPUP, u"B4"_s},
    {kJoystick, u"B_INFO"_s, &TSettings::s_BTN_INFO, u"B3"_s},
    {kJoystick, u"B_A"_s, &TSettings::s_BTN_A, u"B5"_s},
    {kJoystick, u"B_C"_s, &TSettings::s_BTN_C, u"SZ_L"_s},
    {kJoystick, u"B_B"_s, &TSettings::s_BTN_B, u"B6"_s},
    {kJoystick, u"B_D"_s, &TSettings::s_BTN_D, u"SZ_R"_s},
    {kJoystick, u"B_PU"_s, &TSettings::s_BTN_PU, u"SX_U"_s},
    {kJoystick, u"B_PD"_s, &TSettings::s_BTN_PD, u"SX_D"_s},
    {kJoystick, u"B_VU"_s, &TSettings::s_BTN_VU, u"SY_U"_s},
    {kJoystick, u"B_VD"_s, &TSettings::s_BTN_VD, u"SY_D"_s},
    {kJoystick, u"B_CU"_s, &TSettings::s_BTN_CU, u"C_U"_s},
    {kJoystick, u"B_CR"_s, &TSettings::s_BTN_CR, u"C_R"_s},
    {kJoystick, u"B_CL"_s, &TSettings::s_BTN_CL, u"C_L"_s},
    {kJoystick, u"B_CD"_s, &TSettings::s_BTN_CD, u"C_D"_s},
}};
// Restore and Save handle Count_Press when the loop reaches this index, so inserting a key before
// Video_Mask means this number must move.
constexpr int kCountPressWrittenAfter = 15;  // index of Video_Mask above

// The default serves twice: as the text for an absent key and as the fallback of the conversion.
int readInteger(const IniDocument& ini, QStringView section, QStringView key, int defaultValue) {
    return Str_To_Int_Def(ini.value(section, key, QString::number(defaultValue)), defaultValue);
}

// A fixed root caption and its image number. A root gets that number as its normal and selected
// image and the number plus one as its expanded image.
struct RootKind {
    QString caption;
    int number;
};
const std::array<RootKind, 7> kRootKinds{{
    {u"FAVORITE"_s, 0},
    {u"IP TV"_s, 2},
    {u"IP RADIO"_s, 8},
    {u"LINK"_s, 4},
    {u"SMB"_s, 6},
    {u"SCHEDULE"_s, 10},
    {u"RECENT"_s, 30},
}};

// An element of a tree item that must hold an integer; a missing one reads as
// empty text, which is no integer either.
int treeInteger(const QString& item, const QString& tag) {
    // "<id>5</id>" gives 5. "<id>x</id>" or a missing element throws EConvertError, which ends the
    // whole tree restore.
    const QString text = Get_Tag(item, tag);
    bool ok = false;
    const int value = Str_To_Int(text, &ok);
    if (!ok) {
        throw EConvertError(u"'"_s + text + u"' is not a valid integer value"_s);
    }
    return value;
}

}  // namespace

// One path serves as the read, save and usual path, so this constructor never adds a location
// note.
TWinRestorer::TWinRestorer(const QString& iniFile, STWhatSave defaultWhatSave)
    : TWinRestorer(platform::TIniLocation{iniFile, iniFile, iniFile}, defaultWhatSave) {}

TWinRestorer::TWinRestorer(const platform::TIniLocation& location, STWhatSave defaultWhatSave)
    : mIniFile(location.readPath), mSaveFile(location.savePath), mUsualFile(location.usualPath) {
    // A default that includes sdefault is refused with an exception naming the three parts it
    // would cover.
    if (defaultWhatSave.testFlag(TWhatSave::sdefault)) {
        throw EWinRestorer(QStringLiteral("[size, location, state]"));
    }
    mDefaultWhat = defaultWhatSave;
    // The note records whether only the save path or both paths differ from the usual one, and
    // names the folder that could not be written.
    if (mIniFile != mUsualFile || mSaveFile != mUsualFile) {
        const QString why = u" ("_s + QFileInfo(mUsualFile).absolutePath() + u" cannot be written)"_s;
        addNote(mIniFile == mSaveFile
                    ? QString(u"Settings: "_s + mSaveFile + why)
                    : QString(u"Settings: read from "_s + mIniFile + u", saved to "_s + mSaveFile + why));
    }
}

// Without localDir the restorer gets empty paths. With localDir the paths come from the
// executable's location, and leftover temporary files of that save path are removed.
std::unique_ptr<TWinRestorer> TWinRestorer::Create(bool localDir, STWhatSave defaultWhatSave) {
    if (!localDir) {
        return std::make_unique<TWinRestorer>(QString(), defaultWhatSave);
    }
    const platform::TIniLocation location = platform::iniLocation(platform::systemInfo().executablePath());
    auto store = std::make_unique<TWinRestorer>(location, defaultWhatSave);
    // A save killed half-way leaves its temporary file; the next start clears
    // them away, but never one that a save still running is writing.
    if (const int removed = platform::removeStaleReplacements(location.savePath); removed > 0) {
        store->addNote(u"Settings: removed "_s + QString::number(removed) +
                       u" temporary files of unfinished saves of "_s + location.savePath);
    }
    return store;
}

// The method is const but adds to mNotes, and a repeated note is kept only once.
void TWinRestorer::addNote(const QString& note) const {
    if (!mNotes.contains(note)) {
        mNotes << note;
    }
}

// Later reads then come from the file just saved, so a restore after a save sees what was saved.
void TWinRestorer::saveDocument(const IniDocument& document) const {
    document.save(mSaveFile);
    mIniFile = mSaveFile;
    if (mSaveFile != mUsualFile) {
        Add_Log(u"Settings: saved to "_s + mSaveFile);
    }
}

// The window and what-to-save arguments are not used. Any key absent from the file takes the
// default from kWrittenKeys.
TSettings TWinRestorer::Restore(IPlacedWindow*, STWhatSave) const {
    IniDocument ini;
    // Only a path that is not a regular file is reported; the note is kept, logged and sent as a
    // warning.
    if (ini.load(mIniFile) == platform::TFileRead::NotRegular) {
        // Waiting on a pipe would hang the start; a device is no settings file.
        const QString note =
            u"Settings: "_s + mIniFile + u" is not a regular file: left alone, the defaults are in force"_s;
        addNote(note);
        Add_Log(note);
        qWarning("qarn: %s", qPrintable(note));
    }
    TSettings result;
    // Read order: the scan range first, then the written keys.
    result.s_IP_scan_begin = ini.value(kPlayers, u"IP_scan_begin"_s);
    result.s_IP_scan_end = ini.value(kPlayers, u"IP_scan_end"_s);
    for (qsizetype i = 0; i < qsizetype(kWrittenKeys.size()); ++i) {
        const TextKey& key = kWrittenKeys[i];
        result.*key.field = ini.value(key.section, key.key, key.defaultValue);
        // Count_Press is read at this point in the loop; a missing or non-integer value falls back
        // to 0.
        if (i == kCountPressWrittenAfter) {
            result.n_Cnt_Press = readInteger(ini, kSettings, kCountPress, 0);
        }
    }
    return result;
}

// Starts from the document built from mIniFile, so keys this method does not set keep whatever
// that document holds.
void TWinRestorer::Save(IPlacedWindow*, STWhatSave, const TSettings& r_Settings) const {
    IniDocument ini(mIniFile);
    for (IPlacedWindow* window : mWindows) {
        // Every registered window writes its placement into this same document, so the file is
        // written once. Hidden windows are skipped inside Save_Section.
        Save_Section(&ini, *window);
    }
    for (qsizetype i = 0; i < qsizetype(kWrittenKeys.size()); ++i) {
        const TextKey& key = kWrittenKeys[i];
        ini.setValue(key.section, key.key, r_Settings.*key.field);
        if (i == kCountPressWrittenAfter) {
            ini.setValue(kSettings, kCountPress, QString::number(r_Settings.n_Cnt_Press));
        }
    }
    saveDocument(ini);
}

// A window is listed only once; removeWindow drops every entry for it.
void TWinRestorer::addWindow(IPlacedWindow* window) {
    if (!mWindows.contains(window)) {
        mWindows << window;
    }
}

void TWinRestorer::removeWindow(IPlacedWindow* window) { mWindows.removeAll(window); }

// A missing key keeps the window's current value. The state is applied before the bounds, and only
// wsMinimized, wsNormal or wsMaximized is applied, so a stored 7 leaves the state alone.
void TWinRestorer::Restore_Section(IniDocument* ini, IPlacedWindow& form) const {
    IniDocument own;
    if (ini == nullptr) {
        own.load(mIniFile);
        ini = &own;
    }
    const QString section = form.sectionName();
    const int state = readInteger(*ini, section, u"WindowState"_s, wsUnchanged);
    if (state == wsMinimized || state == wsNormal || state == wsMaximized) {
        form.setPlacementState(TWindowState(state));
    }
    const QRect current = form.bounds();
    const int width = readInteger(*ini, section, u"Width"_s, current.width());
    const int height = readInteger(*ini, section, u"Height"_s, current.height());
    const int top = readInteger(*ini, section, u"Top"_s, current.top());
    // These four values are clamped together before use, whatever integers the file holds.
    const int left = readInteger(*ini, section, u"Left"_s, current.left());
    // Any integer may stand in the file; the rectangle's edges must not overflow.
    form.setBounds(Bounded_Placement(left, top, width, height));
}

// A hidden window writes nothing, so its earlier entries stay. Without a document, this method
// loads mIniFile and saves the result itself.
void TWinRestorer::Save_Section(IniDocument* ini, IPlacedWindow& form) const {
    if (!form.isShown()) {
        return;
    }
    IniDocument own;
    if (ini == nullptr) {
        own.load(mIniFile);
    }
    IniDocument& target = ini == nullptr ? own : *ini;
    const QString section = form.sectionName();
    const QRect bounds = form.bounds();
    target.setValue(section, u"Width"_s, QString::number(bounds.width()));
    target.setValue(section, u"Height"_s, QString::number(bounds.height()));
    target.setValue(section, u"Top"_s, QString::number(bounds.top()));
    target.setValue(section, u"Left"_s, QString::number(bounds.left()));
    target.setValue(section, u"WindowState"_s, QString::number(form.placementState()));
    if (ini == nullptr) {
        saveDocument(own);
    }
}

// Reads Item0 to Item100 and stops at the first empty one, so a gap ends the list. An item whose
// id equals its pid becomes a root. Any other item becomes a child of the most recent root and
// takes that root's images.
void TWinRestorer::Restore_Tree(IniDocument* ini, const QString& section, ITreeBuilder& tree) const {
    IniDocument own;
    if (ini == nullptr) {
        own.load(mIniFile);
        ini = &own;
    }
    int currentRoot = 0;
    int count = 0;
    for (int n = 0; n <= 100; ++n) {
        const QString item = ini->value(section, QString(u"Item"_s + QString::number(n)));
        if (item.isEmpty()) {
            break;
        }
        const int id = treeInteger(item, QStringLiteral("id"));
        const int pid = treeInteger(item, QStringLiteral("pid"));
        // The sel element is read only for its check: a non-integer value still aborts the
        // restore.
        treeInteger(item, QStringLiteral("sel"));  // must be an integer, else unused
        // The node text keeps only the name and link elements; further elements are added below
        // for some kinds.
        QString text = Make_Tag(Get_Tag(item, QStringLiteral("name")), QStringLiteral("name")) +
                       Make_Tag(Get_Tag(item, QStringLiteral("link")), QStringLiteral("link"));
        ++count;
        if (id == pid) {
            const int node = tree.addRoot(text);
            currentRoot = node;
            for (const RootKind& kind : kRootKinds) {
                // The search covers the whole text, link included, and the first caption found in
                // table order sets the images.
                if (text.contains(kind.caption)) {
                    tree.setImages(node, kind.number, kind.number, kind.number + 1);
                    break;
                }
            }
            continue;
        }
        const int node = tree.addChild(currentRoot, text);
        if (node < 0) {
            continue;  // a child before any root has no parent to go under
        }
        int image = 0;
        int selected = 0;
        int expanded = 0;
        tree.images(currentRoot, &image, &selected, &expanded);
        tree.setImages(node, image, selected, expanded);
        const QString link = Get_Tag(item, QStringLiteral("link"));
        // A child under image 6 that has a link gets one empty child whose images are all -1.
        if (image == 6 && !link.isEmpty()) {
            const int placeholder = tree.addChild(node, QString());
            tree.setImages(placeholder, -1, -1, -1);
        } else if (image == 10) {
            for (const QString& name : {u"type"_s, u"date"_s, u"time"_s, u"duration"_s, u"index"_s}) {
                text += Make_Tag(Get_Tag(item, name), name);
            }
            tree.setText(node, text);
        } else if (image == 0 || image == 30) {
            text += Make_Tag(Get_Tag(item, QStringLiteral("index")), QStringLiteral("index"));
            tree.setText(node, text);
        }
    }
    // When the section has no items, each of the seven roots is added with an empty link and its
    // images.
    if (count == 0) {
        for (const RootKind& kind : kRootKinds) {
            const QString caption = kind.caption;
            const int node =
                tree.addRoot(Make_Tag(caption, QStringLiteral("name")) + Make_Tag({}, QStringLiteral("link")));
            tree.setImages(node, kind.number, kind.number, kind.number + 1);
        }
    }
}
