#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace dori {

/// The links of a red-black tree's node. The balancing knows nothing else, so all trees share one copy of it.
struct rb_node {
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    rb_node* parent = nullptr;
    rb_node* child[2] = {};
    bool black = false;
};

rb_node* RbFirst(rb_node* root);
/// Null after the last node, and after null.
rb_node* RbNext(rb_node* node);
/// Hangs a new node on the empty `side` of `parent` (null in an empty tree) and rebalances.
void RbInsert(rb_node*& root, rb_node* parent, int side, rb_node* node);
/// Unlinks a node and rebalances. No other node moves in memory, so iterators stay valid.
void RbErase(rb_node*& root, rb_node* node);

/// The tree under xset and xmap. An Entry is the key itself or a pair that starts with it; keys order by `<`.
template <class Key, class Entry>
class rb_tree {
    struct node : rb_node {
        explicit node(Entry value) : entry(std::move(value)) {}
        Entry entry;
    };

    template <class Value>
    class basic_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = std::remove_const_t<Value>;
        using pointer = Value*;
        using reference = Value&;

        basic_iterator() = default;
        explicit basic_iterator(rb_node* current) : current_(current) {}
        template <class Other>
        requires std::is_same_v<const Other, Value> basic_iterator(const basic_iterator<Other>& other)
            : current_(other.links())
        {}

        Value& operator*() const { return static_cast<node*>(current_)->entry; }
        Value* operator->() const { return &**this; }
        basic_iterator& operator++()
        {
            current_ = RbNext(current_);
            return *this;
        }
        basic_iterator operator++(int) { return basic_iterator(std::exchange(current_, RbNext(current_))); }
        bool operator==(const basic_iterator&) const = default;

        rb_node* links() const { return current_; }

    private:
        rb_node* current_ = nullptr;
    };

    static constexpr bool kIsSet = std::is_same_v<Key, Entry>;

public:
    using value_type = Entry;
    using const_iterator = basic_iterator<const Entry>;
    using iterator = std::conditional_t<kIsSet, const_iterator, basic_iterator<Entry>>;

    rb_tree() = default;
    rb_tree(const rb_tree& other) : rb_tree()
    {
        Copy(other.root_, nullptr, root_);
        count_ = other.count_;
    }
    rb_tree(rb_tree&& other) noexcept
        : root_(std::exchange(other.root_, nullptr)), count_(std::exchange(other.count_, 0))
    {}
    rb_tree& operator=(rb_tree other) noexcept
    {
        std::swap(root_, other.root_);
        std::swap(count_, other.count_);
        return *this;
    }
    ~rb_tree() { Destroy(root_); }

    int count() const { return count_; }
    bool empty() const { return count_ == 0; }

    iterator begin() { return iterator(RbFirst(root_)); }
    iterator end() { return {}; }
    const_iterator begin() const { return const_iterator(RbFirst(root_)); }
    const_iterator end() const { return {}; }

    iterator find(const Key& key) { return iterator(Search(key).found); }
    const_iterator find(const Key& key) const { return const_iterator(Search(key).found); }
    bool contains(const Key& key) const { return Search(key).found != nullptr; }

    /// False when the key is absent.
    bool erase(const Key& key)
    {
        rb_node* found = Search(key).found;
        if (!found)
            return false;
        RbErase(root_, found);
        delete static_cast<node*>(found);
        --count_;
        return true;
    }

    void clear() { *this = rb_tree(); }

protected:
    /// Adds the entry that `make` returns, unless the key is present.
    template <class Make>
    iterator Insert(const Key& key, Make make)
    {
        const place at = Search(key);
        if (at.found)
            return iterator(at.found);
        rb_node* added = new node(make());
        RbInsert(root_, at.parent, at.side, added);
        ++count_;
        return iterator(added);
    }

private:
    struct place {
        rb_node* found;
        rb_node* parent;
        int side;
    };

    static const Key& KeyOf(const rb_node* links)
    {
        const Entry& entry = static_cast<const node*>(links)->entry;
        if constexpr (kIsSet)
            return entry;
        else
            return entry.first;
    }

    place Search(const Key& key) const
    {
        place at{root_, nullptr, rb_node::kLeft};
        while (at.found) {
            if (key < KeyOf(at.found))
                at.side = rb_node::kLeft;
            else if (KeyOf(at.found) < key)
                at.side = rb_node::kRight;
            else
                break;
            at.parent = at.found;
            at.found = at.found->child[at.side];
        }
        return at;
    }

    /// Links each copy before descending, so the destructor finds it if a later one throws.
    static void Copy(const rb_node* source, rb_node* parent, rb_node*& link)
    {
        if (!source)
            return;
        link = new node(static_cast<const node*>(source)->entry);
        link->parent = parent;
        link->black = source->black;
        Copy(source->child[rb_node::kLeft], link, link->child[rb_node::kLeft]);
        Copy(source->child[rb_node::kRight], link, link->child[rb_node::kRight]);
    }

    static void Destroy(rb_node* links)
    {
        if (!links)
            return;
        for (rb_node* child : links->child)
            Destroy(child);
        delete static_cast<node*>(links);
    }

    rb_node* root_ = nullptr;
    int count_ = 0;
};

} // namespace dori
