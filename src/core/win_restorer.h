#pragma once

#include "ini_location.h"
#include "settings.h"

#include <QFlags>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class IniDocument;

enum class TWhatSave { sdefault = 0x1, size = 0x2, location = 0x4, state = 0x8 };
Q_DECLARE_FLAGS(STWhatSave, TWhatSave)
Q_DECLARE_OPERATORS_FOR_FLAGS(STWhatSave)

// What the program reads and writes of its windows' placement.
inline constexpr STWhatSave kWhatSave = TWhatSave::size | TWhatSave::location | TWhatSave::state;

// The placement state of a window as the settings file stores it.
enum TWindowState { wsUnchanged = 0, wsMinimized = 1, wsNormal = 2, wsMaximized = 3 };

// A window whose placement the store keeps, in a section named after it.
class IPlacedWindow {
public:
    virtual ~IPlacedWindow() = default;
    virtual QString sectionName() const = 0;
    virtual bool isShown() const = 0;
    // Left, top, width and height, as the window reports them now.
    virtual QRect bounds() const = 0;
    virtual void setBounds(const QRect& bounds) = 0;
    virtual TWindowState placementState() const = 0;
    virtual void setPlacementState(TWindowState state) = 0;
};

// The tree that Restore_Tree fills. Nodes are named by their absolute index,
// counted depth-first over the whole tree.
class ITreeBuilder {
public:
    virtual ~ITreeBuilder() = default;
    // Adds a node at the end of the top level and returns its index.
    virtual int addRoot(const QString& text) = 0;
    // Adds a last child under node `parent`; -1 when there is no such node.
    virtual int addChild(int parent, const QString& text) = 0;
    virtual QString text(int node) const = 0;
    virtual void setText(int node, const QString& text) = 0;
    // Image index, selected image index and expanded image index.
    virtual void images(int node, int* image, int* selected, int* expanded) const = 0;
    virtual void setImages(int node, int image, int selected, int expanded) = 0;
};

// Keeps the settings record and the windows' placement in one INI file.
// Every operation opens the file, does its work and lets it go again.
class TWinRestorer {
public:
    // Reads and saves `iniFile`.
    TWinRestorer(const QString& iniFile, STWhatSave defaultWhatSave);
    // Reads the location's file until the first save, then what it saved.
    TWinRestorer(const platform::TIniLocation& location, STWhatSave defaultWhatSave);
    // The store of the running program: the file beside its executable, or in
    // the user's configuration folder when a save cannot go beside it. Removes
    // what saves cut short there left behind.
    static std::unique_ptr<TWinRestorer> Create(bool localDir, STWhatSave defaultWhatSave);

    // The file that is read.
    const QString& IniFileName() const { return mIniFile; }
    // The file that saves go to.
    const QString& saveFileName() const { return mSaveFile; }
    // Lines for the log about the settings file, when it is not the usual
    // one beside the executable, when it was refused, or when leftovers of
    // saves were removed; empty otherwise.
    const QStringList& notes() const { return mNotes; }

    // A complete settings record: the file's values or their defaults, every
    // run-time field zero or empty. Reading never fails.
    TSettings Restore(IPlacedWindow* form, STWhatSave what) const;
    // Writes the placement of every shown window, then the persisted fields.
    // Throws EIniWriteError when the file cannot be written; it stays whole.
    void Save(IPlacedWindow* form, STWhatSave what, const TSettings& r_Settings) const;

    // Windows whose placement Save writes, in the order they were added.
    void addWindow(IPlacedWindow* window);
    void removeWindow(IPlacedWindow* window);

    // With `ini` null these open (and for Save_Section write) the file themselves.
    void Restore_Section(IniDocument* ini, IPlacedWindow& form) const;
    void Save_Section(IniDocument* ini, IPlacedWindow& form) const;
    // Builds the library tree from the "Item0".."Item100" tag entries of a
    // section. Throws EConvertError for an item without integer id, pid, sel.
    void Restore_Tree(IniDocument* ini, const QString& section, ITreeBuilder& tree) const;

private:
    // Writes `document` to the save file, which from then on is also the
    // file read; a save away from the usual place says where in the log.
    void saveDocument(const IniDocument& document) const;
    void addNote(const QString& note) const;

    mutable QString mIniFile;
    QString mSaveFile;
    QString mUsualFile;
    mutable QStringList mNotes;
    STWhatSave mDefaultWhat;
    QList<IPlacedWindow*> mWindows;
};

// The store of the process: created at start-up, freed with the main window.
extern std::unique_ptr<TWinRestorer> WinRestorer;
