#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/physics/scenery_tree_impl.h"

namespace fb::physics {

namespace {

/// A leaf as the rebuild sees it: what it stands for and its box.
struct Leaf {
    int data = 0;
    btVector3 mins, maxs;
    bool operator==(const Leaf& o) const {
        return data == o.data && mins == o.mins && maxs == o.maxs;
    }
};

/// An inner node of a recorded tree. A child below 0 is the leaf ~child (index into the leaves);
/// otherwise another inner node.
struct Inner {
    int child[2] = {0, 0};
    btDbvtVolume volume;
};

struct Shape {
    std::vector<Leaf> leaves;  // in the order the rebuild takes them
    std::vector<Inner> inner;
    int root = 0;  // as a child number: ~0 when the tree is one leaf
};

constexpr std::size_t kKeptShapes = 4;

std::mutex g_mutex;
std::vector<std::shared_ptr<const Shape>> g_shapes;

/// The leaves depth first, first child first (the order the rebuild collects them in), and the
/// inner nodes.
void walk(btDbvtNode* root, std::vector<btDbvtNode*>& leaves, std::vector<btDbvtNode*>& inner) {
    std::vector<btDbvtNode*> stack{root};
    while (!stack.empty()) {
        btDbvtNode* n = stack.back();
        stack.pop_back();
        if (n->isleaf()) {
            leaves.push_back(n);
            continue;
        }
        inner.push_back(n);
        stack.push_back(n->childs[1]);  // taken after the whole first child
        stack.push_back(n->childs[0]);
    }
}

std::shared_ptr<const Shape> record(btDbvtNode* root, const std::vector<btDbvtNode*>& leaf_nodes,
                                    std::vector<Leaf> leaves) {
    auto shape = std::make_shared<Shape>();
    shape->leaves = std::move(leaves);
    // Leaf nodes keep their addresses through the rebuild: find each one's number by address.
    std::vector<std::pair<const btDbvtNode*, int>> numbers;
    numbers.reserve(leaf_nodes.size());
    for (std::size_t i = 0; i < leaf_nodes.size(); ++i)
        numbers.emplace_back(leaf_nodes[i], static_cast<int>(i));
    std::sort(numbers.begin(), numbers.end());
    const auto number_of = [&](const btDbvtNode* n) {
        const auto it = std::lower_bound(numbers.begin(), numbers.end(),
                                         std::make_pair(n, std::numeric_limits<int>::min()));
        return it != numbers.end() && it->first == n ? it->second : -1;
    };
    // Inner nodes get numbers as they are reached; children are filled in after.
    struct Pending {
        const btDbvtNode* node;
        int slot;  // inner index whose children these are
    };
    std::vector<Pending> pending;
    const auto enter = [&](const btDbvtNode* n) -> int {
        if (n->isleaf()) {
            const int k = number_of(n);
            return k < 0 ? 0 : ~k;  // every leaf was collected before the rebuild
        }
        shape->inner.push_back({});
        const int index = static_cast<int>(shape->inner.size()) - 1;
        shape->inner.back().volume = n->volume;
        pending.push_back({n, index});
        return index;
    };
    shape->root = enter(root);
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        const int a = enter(p.node->childs[0]);
        const int b = enter(p.node->childs[1]);
        shape->inner[static_cast<std::size_t>(p.slot)].child[0] = a;
        shape->inner[static_cast<std::size_t>(p.slot)].child[1] = b;
    }
    return shape;
}

/// Lays `shape` over the tree's leaves, freeing its old inner nodes.
void lay(btDbvt& tree, const Shape& shape, const std::vector<btDbvtNode*>& leaf_nodes,
         const std::vector<btDbvtNode*>& old_inner) {
    for (btDbvtNode* n : old_inner) btAlignedFree(n);
    std::vector<btDbvtNode*> made(shape.inner.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i] = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
        made[i]->volume = shape.inner[i].volume;
    }
    const auto node_of = [&](int child) {
        return child < 0 ? leaf_nodes[static_cast<std::size_t>(~child)]
                         : made[static_cast<std::size_t>(child)];
    };
    for (std::size_t i = 0; i < made.size(); ++i)
        for (int side = 0; side < 2; ++side) {
            btDbvtNode* c = node_of(shape.inner[i].child[side]);
            made[i]->childs[side] = c;
            c->parent = made[i];
        }
    tree.m_root = node_of(shape.root);
    tree.m_root->parent = nullptr;
}

}  // namespace

void optimize_top_down_kept(btDbvt& tree) {
    if (!tree.m_root) return;
    std::vector<btDbvtNode*> leaf_nodes, inner;
    walk(tree.m_root, leaf_nodes, inner);
    std::vector<Leaf> leaves;
    leaves.reserve(leaf_nodes.size());
    for (const btDbvtNode* n : leaf_nodes)
        leaves.push_back({n->dataAsInt, n->volume.Mins(), n->volume.Maxs()});
    std::shared_ptr<const Shape> kept;
    {
        std::lock_guard lock(g_mutex);
        for (const auto& s : g_shapes)
            if (s->leaves == leaves) kept = s;
    }
    if (kept) {
        lay(tree, *kept, leaf_nodes, inner);
        return;
    }
    tree.optimizeTopDown();
    auto shape = record(tree.m_root, leaf_nodes, std::move(leaves));
    std::lock_guard lock(g_mutex);
    if (g_shapes.size() >= kKeptShapes) g_shapes.erase(g_shapes.begin());
    g_shapes.push_back(std::move(shape));
}

}  // namespace fb::physics
