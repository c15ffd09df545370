/*
 * Tests saving and restoring window placement in an INI settings file, fitting a saved rectangle
 * back onto the screens, and rebuilding a tree from `Item` entries. `TWinRestorer` writes and
 * reads a section named after the widget's object name, through a `WidgetPlacement` that wraps the
 * widget. `Fit_On_Screens` is checked alone as a pure function of a rectangle and a list of screen
 * areas. The tree tests fill an `IniDocument` in memory, let `Restore_Tree` drive a
 * `TreeWidgetBuilder`, then compare the built tree as `flatten` lists it. Each test makes its own
 * temporary file or document, so the tests share no state.
 */
#include "errors.h"
#include "ini_document.h"
#include "placed_window.h"
#include "screen_fit.h"
#include "tree_builder.h"
#include "win_restorer.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// One row of the built tree: column 0 text, depth with top-level items at 0, and the image index
// role read with `toInt`.
struct Node {
    QString text;
    int depth;
    int image;
};

QList<Node> flatten(QTreeWidget& tree) {
    QList<Node> nodes;
    // `std::function` lets the lambda call itself, and it captures `nodes` by reference. A parent
    // is appended before its children, so list order is the tree's top-to-bottom order with
    // everything expanded.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        nodes << Node{item->text(0), depth, item->data(0, TreeWidgetBuilder::ImageIndexRole).toInt()};
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        walk(tree.topLevelItem(i), 0);
    }
    return nodes;
}

// Builds the tagged text of one tree entry, with `sel` always 0 and `extra` after the link. For
// example, `item(2, 1, "Film")` gives
// `<id>2</id><pid>1</pid><sel>0</sel><name>Film</name><link></link>`.
QString item(int id, int pid, const QString& name, const QString& link = {}, const QString& extra = {}) {
    return u"<id>"_s + QString::number(id) + u"</id><pid>"_s + QString::number(pid) + u"</pid><sel>0</sel><name>"_s +
           name + u"</name><link>"_s + link + u"</link>"_s + extra;
}

}  // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A hidden window saves nothing. A minimised one saves state 1 and its size. A fresh widget
    // with the same object name, restored from that file, comes back minimised at the same size
    // and place.
    void windowPlacementRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        TWinRestorer store(path, kWhatSave);

        QWidget window;
        window.setObjectName(u"F_Log"_s);
        WidgetPlacement placement(&window);
        // The file has not been written yet, so its absence afterwards shows this call created
        // nothing.
        store.Save_Section(nullptr, placement);
        QVERIFY(!QFile::exists(path));  // a hidden window writes nothing

        window.setGeometry(40, 50, 433, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMinimized);
        store.Save_Section(nullptr, placement);
        IniDocument ini(path);
        QCOMPARE(ini.value(u"F_Log", u"WindowState"), u"1"_s);
        QCOMPARE(ini.value(u"F_Log", u"Width"), u"433"_s);
        QCOMPARE(ini.value(u"F_Log", u"Height"), u"300"_s);

        QWidget again;
        again.setObjectName(u"F_Log"_s);
        WidgetPlacement placementAgain(&again);
        store.Restore_Section(nullptr, placementAgain);
        again.resize(433, 300);  // a layout before the showing keeps the state
        again.show();
        QVERIFY(again.isMinimized());  // closed minimized, comes back minimized
        QCOMPARE(again.size(), QSize(433, 300));
        // Compares the restored top-left with the one that was saved.
        QCOMPARE(placementAgain.bounds().topLeft(), placement.bounds().topLeft());
    }

    // A saved place that is not at least half on the screens comes back on
    // the nearest one, at its size unless larger than that screen.
    void fitOnScreens_data() {
        // Worked rows on one 1920x1050 screen. At x 1700, 220 of 440 px are on screen, exactly
        // half, so the rectangle is kept. At x 1872 only 48 px are on screen, so it moves to 1920
        // - 440 = 1480. At y -700 only 30 px show, so it moves down to y 0. At (-400, 900) it
        // moves to x 0 and y 1050 - 730 = 320.
        QTest::addColumn<QList<QRect>>("rooms");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");
        const QList<QRect> one{QRect(0, 0, 1920, 1050)};
        const QList<QRect> two{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("on the screen") << one << QRect(100, 50, 440, 730) << QRect(100, 50, 440, 730);
        QTest::newRow("half off the right edge") << one << QRect(1700, 50, 440, 730) << QRect(1700, 50, 440, 730);
        QTest::newRow("48 px on the screen") << one << QRect(1872, 50, 440, 730) << QRect(1480, 50, 440, 730);
        QTest::newRow("right of the screen") << one << QRect(2500, 50, 440, 730) << QRect(1480, 50, 440, 730);
        QTest::newRow("above the screen") << one << QRect(100, -700, 440, 730) << QRect(100, 0, 440, 730);
        QTest::newRow("left of the screen") << one << QRect(-400, 900, 440, 730) << QRect(0, 320, 440, 730);
        // Larger in both directions, so it is cut to the screen's size and placed at the screen's
        // corner.
        QTest::newRow("larger than the screen") << one << QRect(3000, 0, 2500, 1200) << QRect(0, 0, 1920, 1050);
        // Only the width is too large, so only the width is cut and the height of 800 stays.
        QTest::newRow("as wide as the bound") << one << QRect(0, 0, 32767, 800) << QRect(0, 0, 1920, 800);
        QTest::newRow("larger, across two screens") << two << QRect(-5000, 0, 32767, 800) << QRect(1920, 0, 1280, 800);
        QTest::newRow("across two screens") << two << QRect(1700, 50, 440, 730) << QRect(1700, 50, 440, 730);
        // The second screen ends at x 3200, so the rectangle is pulled back to 3200 - 440 = 2760
        // and keeps its y.
        QTest::newRow("nearest of two screens") << two << QRect(3300, 100, 440, 730) << QRect(2760, 100, 440, 730);
        // With no screens the saved rectangle comes back unchanged.
        QTest::newRow("no screen") << QList<QRect>() << QRect(2500, 50, 440, 730) << QRect(2500, 50, 440, 730);
    }
    void fitOnScreens() {
        QFETCH(QList<QRect>, rooms);
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        QCOMPARE(Fit_On_Screens(saved, rooms), placed);
    }

    // Restored from the settings file, a window saved off the screen is on it.
    void placeOffTheScreenComesBackOnIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        // The saved Left is 600 px past the right edge of the primary screen's free area.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        IniDocument ini;
        ini.setText(u"[F_Log]\nWidth=433\nHeight=300\nTop=40\nLeft="_s + QString::number(room.right() + 600) + u'\n');
        ini.save(path);
        QWidget window;
        window.setObjectName(u"F_Log"_s);
        WidgetPlacement placement(&window);
        TWinRestorer(path, kWhatSave).Restore_Section(nullptr, placement);
        QCOMPARE(window.size(), QSize(433, 300));
        // `right() + 1` is the free area's outer edge, so the window's right side lands on it. If
        // the area spans x 0 to 1919, x is 1920 - 433 = 1487. Top 40 is kept.
        QCOMPARE(window.pos(), QPoint(room.right() + 1 - 433, 40));
    }

    // The saved state 7 is not acted on: the maximised state set before restoring survives, while
    // Width and Height are still applied.
    void unknownStateLeavesTheStateButAppliesBounds() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qarn.ini"_s);
        IniDocument ini;
        ini.setText(u"[F_Main_Control]\nWidth=500\nHeight=400\nTop=7\nLeft=8\nWindowState=7\n"_s);
        ini.save(path);
        QWidget window;
        window.setObjectName(u"F_Main_Control"_s);
        window.setWindowState(Qt::WindowMaximized);
        WidgetPlacement placement(&window);
        TWinRestorer(path, kWhatSave).Restore_Section(nullptr, placement);
        QVERIFY(window.isMaximized());
        QCOMPARE(window.size(), QSize(500, 400));
    }

    // An empty document with no `Tree` items still yields seven top-level nodes, with the captions
    // and image indexes listed below.
    void treeDefaultsWhenEmpty() {
        QTreeWidget tree;
        TreeWidgetBuilder builder(&tree);
        IniDocument ini;
        TWinRestorer(u"unused.ini"_s, kWhatSave).Restore_Tree(&ini, u"Tree"_s, builder);
        const QList<Node> nodes = flatten(tree);
        QCOMPARE(nodes.size(), 7);
        const QStringList captions{u"FAVORITE"_s, u"IP TV"_s,    u"IP RADIO"_s, u"LINK"_s,
                                   u"SMB"_s,      u"SCHEDULE"_s, u"RECENT"_s};
        const QList<int> images{0, 2, 8, 4, 6, 10, 30};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(nodes[i].text, u"<name>"_s + captions[i] + u"</name><link></link>"_s);
            QCOMPARE(nodes[i].image, images[i]);
        }
        QCOMPARE(tree.topLevelItem(1)->data(0, TreeWidgetBuilder::ExpandedIndexRole).toInt(), 3);
    }

    // `Item0` to `Item6` are read in turn. Their names pick image indexes by caption, a link with
    // a share path gets a placeholder child, and a scheduled item gains an empty index tag.
    void treeFromItems() {
        IniDocument ini;
        ini.setValue(u"Tree", u"Item0", item(1, 1, u"My FAVORITE and SMB"_s));
        ini.setValue(u"Tree", u"Item1", item(2, 1, u"Film"_s, u"smb://nas/a.mkv"_s, u"<index>3</index>"_s));
        ini.setValue(u"Tree", u"Item2", item(3, 3, u"Shares SMB"_s));
        ini.setValue(u"Tree", u"Item3", item(4, 99, u"Movies"_s, uR"(\\NAS\Movies)"_s));  // pid does not choose
        ini.setValue(u"Tree", u"Item4", item(5, 5, u"SCHEDULE"_s));
        ini.setValue(u"Tree", u"Item5",
                     item(6, 5, u"News"_s, u"http://tv"_s,
                          u"<type>1</type><date>2026-12-17</date><time>20:00</time><duration>30</duration>"_s));
        ini.setValue(u"Tree", u"Item6", item(7, 7, u"Other"_s));
        // Item7 is missing: Item8 is never read.
        ini.setValue(u"Tree", u"Item8", item(9, 9, u"RECENT"_s));

        QTreeWidget tree;
        TreeWidgetBuilder builder(&tree);
        TWinRestorer(u"unused.ini"_s, kWhatSave).Restore_Tree(&ini, u"Tree"_s, builder);
        const QList<Node> nodes = flatten(tree);
        // Seven items plus the placeholder child of the share.
        QCOMPARE(nodes.size(), 8);
        QCOMPARE(nodes[0].image, 0);  // FAVORITE comes first in the table
        QCOMPARE(nodes[1].text, u"<name>Film</name><link>smb://nas/a.mkv</link><index>3</index>"_s);
        QCOMPARE(nodes[2].image, 6);
        QCOMPARE(nodes[3].depth, 1);  // under the current root
        QCOMPARE(nodes[4].depth, 2);  // the share's empty placeholder child
        QCOMPARE(nodes[4].text, u""_s);
        QCOMPARE(nodes[4].image, -1);
        // News had no index tag, so an empty one is added after its scheduling tags. Film kept its
        // own `<index>3</index>`.
        QCOMPARE(nodes[6].text,
                 u"<name>News</name><link>http://tv</link><type>1</type><date>2026-12-17</date>"
                 u"<time>20:00</time><duration>30</duration><index></index>"_s);
        // A name that matches no caption keeps only its name and link tags.
        QCOMPARE(nodes[7].text, u"<name>Other</name><link></link>"_s);
        QCOMPARE(nodes[7].image, 0);  // no caption: the indexes of a new node
    }

    // Each row has an item that lacks or garbles a field that is read as a number.
    void treeStopsAtAConversionErrorKeepingWhatCameBefore_data() {
        QTest::addColumn<QString>("badItem");
        QTest::newRow("id no integer") << u"<id>x</id><pid>1</pid><sel>0</sel>"_s;
        QTest::newRow("id missing") << u"<pid>1</pid><sel>0</sel><name>x</name>"_s;
        QTest::newRow("sel missing") << u"<id>2</id><pid>1</pid>"_s;
    }
    // `Item0` is added before `Item1` throws, and it stays in the tree: what came before the error
    // is not removed.
    void treeStopsAtAConversionErrorKeepingWhatCameBefore() {
        QFETCH(QString, badItem);
        IniDocument ini;
        ini.setValue(u"Tree", u"Item0", item(1, 1, u"LINK"_s));
        ini.setValue(u"Tree", u"Item1", badItem);
        QTreeWidget tree;
        TreeWidgetBuilder builder(&tree);
        // The test fails if nothing is thrown or if the exception has another type.
        QVERIFY_THROWS_EXCEPTION(EConvertError,
                                 TWinRestorer(u"unused.ini"_s, kWhatSave).Restore_Tree(&ini, u"Tree"_s, builder));
        QCOMPARE(tree.topLevelItemCount(), 1);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
