#include "base/rb_tree.h"

namespace dori {
namespace {

constexpr int kLeft = rb_node::kLeft;
constexpr int kRight = rb_node::kRight;

int Opposite(int side)
{
    return 1 - side;
}

bool IsBlack(const rb_node* node)
{
    return !node || node->black;
}

int SideOf(const rb_node* node)
{
    return node->parent->child[kRight] == node ? kRight : kLeft;
}

void Attach(rb_node* parent, int side, rb_node* child)
{
    parent->child[side] = child;
    if (child)
        child->parent = parent;
}

// Hangs `replacement`, which may be null, where `node` hangs.
void Replace(rb_node*& root, rb_node* node, rb_node* replacement)
{
    (node->parent ? node->parent->child[SideOf(node)] : root) = replacement;
    if (replacement)
        replacement->parent = node->parent;
}

// Moves `node` down to `side`; its child on the other side takes its place.
void Rotate(rb_node*& root, rb_node* node, int side)
{
    rb_node* rising = node->child[Opposite(side)];
    Attach(node, Opposite(side), rising->child[side]);
    Replace(root, node, rising);
    Attach(rising, side, node);
}

// The paths through `node` lack one black node. It may be null, hence `parent`.
void RepairAfterErase(rb_node*& root, rb_node* node, rb_node* parent)
{
    while (node != root && IsBlack(node)) {
        const int near = parent->child[kLeft] == node ? kLeft : kRight;
        const int far = Opposite(near);
        rb_node* sibling = parent->child[far];
        if (!sibling->black) {
            sibling->black = true;
            parent->black = false;
            Rotate(root, parent, near);
            sibling = parent->child[far];
        }
        if (IsBlack(sibling->child[near]) && IsBlack(sibling->child[far])) {
            sibling->black = false;
            node = parent;
            parent = node->parent;
            continue;
        }
        if (IsBlack(sibling->child[far])) {
            sibling->child[near]->black = true;
            sibling->black = false;
            Rotate(root, sibling, far);
            sibling = parent->child[far];
        }
        sibling->black = parent->black;
        parent->black = true;
        sibling->child[far]->black = true;
        Rotate(root, parent, near);
        node = root;
    }
    if (node)
        node->black = true;
}

} // namespace

rb_node* RbFirst(rb_node* root)
{
    while (root && root->child[kLeft])
        root = root->child[kLeft];
    return root;
}

rb_node* RbNext(rb_node* node)
{
    if (!node)
        return nullptr;
    if (node->child[kRight])
        return RbFirst(node->child[kRight]);
    while (node->parent && SideOf(node) == kRight)
        node = node->parent;
    return node->parent;
}

void RbInsert(rb_node*& root, rb_node* parent, int side, rb_node* node)
{
    if (parent)
        Attach(parent, side, node);
    else
        root = node;

    while (!IsBlack(node->parent)) {
        parent = node->parent;
        rb_node* grandparent = parent->parent;
        const int outer = SideOf(parent);
        rb_node* uncle = grandparent->child[Opposite(outer)];
        grandparent->black = false;
        if (!IsBlack(uncle)) {
            parent->black = uncle->black = true;
            node = grandparent;
            continue;
        }
        if (SideOf(node) != outer) {
            Rotate(root, parent, outer);
            parent = node;
        }
        parent->black = true;
        Rotate(root, grandparent, Opposite(outer));
        break;
    }
    root->black = true;
}

void RbErase(rb_node*& root, rb_node* node)
{
    rb_node* spliced = node->child[kLeft] && node->child[kRight] ? RbFirst(node->child[kRight]) : node;
    rb_node* orphan = spliced->child[spliced->child[kLeft] ? kLeft : kRight];
    rb_node* orphan_parent = spliced->parent == node ? spliced : spliced->parent;
    const bool lost_black = spliced->black;

    Replace(root, spliced, orphan);
    if (spliced != node) {
        Replace(root, node, spliced);
        Attach(spliced, kLeft, node->child[kLeft]);
        Attach(spliced, kRight, node->child[kRight]);
        spliced->black = node->black;
    }
    if (lost_black)
        RepairAfterErase(root, orphan, orphan_parent);
}

} // namespace dori
