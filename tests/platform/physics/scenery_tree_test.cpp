// The scenery tree's kept rebuild: the same leaves get the very tree Bullet's own rebuild makes,
// and other leaves are rebuilt afresh.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/physics/scenery_tree_impl.h"

namespace fb::physics {
namespace {

/// A tree of `count` boxes scattered over a city-sized square, inserted one by one as the
/// scenery's pieces are; `moved` shifts one box so the leaves differ.
struct Tree {
    btDbvt tree;
    explicit Tree(int count, bool moved = false) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-400, 400), size(1, 30);
        for (int i = 0; i < count; ++i) {
            const btVector3 lo(at(rng), 0, at(rng));
            btVector3 hi = lo + btVector3(size(rng), size(rng), size(rng));
            if (moved && i == count / 2) hi += btVector3(0.5f, 0, 0);
            tree.insert(btDbvtVolume::FromMM(lo, hi), reinterpret_cast<void*>(std::size_t(i)));
        }
    }
};

/// The tree written out depth first: each node's box, and each leaf's number.
std::vector<float> outline(const btDbvtNode* n) {
    std::vector<float> out;
    std::vector<const btDbvtNode*> stack{n};
    while (!stack.empty()) {
        const btDbvtNode* at = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            out.push_back(at->volume.Mins()[k]);
            out.push_back(at->volume.Maxs()[k]);
        }
        if (at->isleaf()) {
            out.push_back(static_cast<float>(at->dataAsInt));
            continue;
        }
        EXPECT_EQ(at->childs[0]->parent, at);
        EXPECT_EQ(at->childs[1]->parent, at);
        out.push_back(-1);
        stack.push_back(at->childs[1]);
        stack.push_back(at->childs[0]);
    }
    return out;
}

TEST(SceneryTree, TheSameLeavesGetTheTreeBulletsRebuildMakes) {
    Tree first(900), again(900), plain(900);
    optimize_top_down_kept(first.tree);  // rebuilt and recorded
    optimize_top_down_kept(again.tree);  // laid from the record
    plain.tree.optimizeTopDown();
    EXPECT_EQ(outline(again.tree.m_root), outline(plain.tree.m_root));
    EXPECT_EQ(outline(first.tree.m_root), outline(plain.tree.m_root));
    EXPECT_EQ(again.tree.m_root->parent, nullptr);
    EXPECT_EQ(again.tree.m_leaves, 900);
    // The laid tree is Bullet's to change as any other: every leaf can still be taken out.
    std::vector<btDbvtNode*> leaves, stack{again.tree.m_root};
    while (!stack.empty()) {
        btDbvtNode* n = stack.back();
        stack.pop_back();
        if (n->isleaf()) {
            leaves.push_back(n);
        } else {
            stack.push_back(n->childs[0]);
            stack.push_back(n->childs[1]);
        }
    }
    for (btDbvtNode* leaf : leaves) again.tree.remove(leaf);
    EXPECT_EQ(again.tree.m_leaves, 0);
}

TEST(SceneryTree, OtherLeavesAreRebuiltAfresh) {
    Tree recorded(600), other(600, true), plain(600, true);
    optimize_top_down_kept(recorded.tree);
    optimize_top_down_kept(other.tree);
    plain.tree.optimizeTopDown();
    EXPECT_EQ(outline(other.tree.m_root), outline(plain.tree.m_root));
}

}  // namespace
}  // namespace fb::physics
