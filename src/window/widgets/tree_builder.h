#pragma once

#include "win_restorer.h"

class QTreeWidget;
class QTreeWidgetItem;

// Fills a QTreeWidget for the store's tree restore. The three image indexes
// of a node are kept as item data under the roles below.
class TreeWidgetBuilder final : public ITreeBuilder {
public:
    enum Role { ImageIndexRole = 0x0101, SelectedIndexRole, ExpandedIndexRole };

    explicit TreeWidgetBuilder(QTreeWidget* tree) : m_tree(tree) {}

    int addRoot(const QString& text) override;
    int addChild(int parent, const QString& text) override;
    QString text(int node) const override;
    void setText(int node, const QString& text) override;
    void images(int node, int* image, int* selected, int* expanded) const override;
    void setImages(int node, int image, int selected, int expanded) override;

    // The node at absolute (depth-first) index `index`, or null.
    QTreeWidgetItem* itemAt(int index) const;

private:
    int indexOf(QTreeWidgetItem* item) const;

    QTreeWidget* m_tree;
};
