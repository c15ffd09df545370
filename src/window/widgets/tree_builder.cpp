/*
 * Implements ITreeBuilder over a QTreeWidget, addressing each node by its depth-first position
 * among all items. Every lookup walks the tree from the first item, so each call costs up to the
 * number of nodes. Adding a node shifts by one the index of every node that comes after it in that
 * order. The text is kept in column 0, and the three image numbers are stored as item data under
 * the Role values.
 */
#include "tree_builder.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Each new item starts with image number 0 under all three roles.
QTreeWidgetItem* newItem(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // What a fresh node of the library tree shows: the first image.
    for (int role : {TreeWidgetBuilder::ImageIndexRole, TreeWidgetBuilder::SelectedIndexRole,
                     TreeWidgetBuilder::ExpandedIndexRole}) {
        item->setData(0, role, 0);
    }
    return item;
}

}  // namespace

QTreeWidgetItem* TreeWidgetBuilder::itemAt(int index) const {
    int i = 0;
    // The iterator visits every item depth-first, collapsed or not, and `i` counts the items
    // passed.
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it, ++i) {
        if (i == index) {
            return *it;
        }
    }
    // A negative index or one past the last item finds nothing.
    return nullptr;
}

int TreeWidgetBuilder::indexOf(QTreeWidgetItem* item) const {
    int i = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it, ++i) {
        if (*it == item) {
            return i;
        }
    }
    return -1;
}

int TreeWidgetBuilder::addRoot(const QString& text) {
    QTreeWidgetItem* item = newItem(text);
    m_tree->addTopLevelItem(item);
    // The index is read back after insertion. Example: with roots A (child A1) and B, a new root C
    // gets index 3.
    return indexOf(item);
}

int TreeWidgetBuilder::addChild(int parent, const QString& text) {
    QTreeWidgetItem* parentItem = itemAt(parent);
    // An unknown parent index creates nothing and returns -1.
    if (parentItem == nullptr) {
        return -1;
    }
    QTreeWidgetItem* item = newItem(text);
    parentItem->addChild(item);
    return indexOf(item);
}

QString TreeWidgetBuilder::text(int node) const {
    QTreeWidgetItem* item = itemAt(node);
    return item == nullptr ? QString() : item->text(0);
}

void TreeWidgetBuilder::setText(int node, const QString& text) {
    if (QTreeWidgetItem* item = itemAt(node)) {
        item->setText(0, text);
    }
}

void TreeWidgetBuilder::images(int node, int* image, int* selected, int* expanded) const {
    // All three output pointers are written, so none may be null. An unknown node gives -1 for
    // each.
    QTreeWidgetItem* item = itemAt(node);
    *image = item == nullptr ? -1 : item->data(0, ImageIndexRole).toInt();
    *selected = item == nullptr ? -1 : item->data(0, SelectedIndexRole).toInt();
    *expanded = item == nullptr ? -1 : item->data(0, ExpandedIndexRole).toInt();
}

void TreeWidgetBuilder::setImages(int node, int image, int selected, int expanded) {
    // An unknown node is ignored.
    if (QTreeWidgetItem* item = itemAt(node)) {
        item->setData(0, ImageIndexRole, image);
        item->setData(0, SelectedIndexRole, selected);
        item->setData(0, ExpandedIndexRole, expanded);
    }
}
