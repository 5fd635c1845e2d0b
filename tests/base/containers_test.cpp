#include "base/xmap.h"
#include "base/xset.h"
#include "base/xstring.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

namespace dori {
namespace {

using testing::ElementsAre;

/// The number of black nodes on every path down from `node`.
int CheckedBlackHeight(const rb_node* node)
{
    if (!node)
        return 0;
    for (const rb_node* child : node->child) {
        EXPECT_TRUE(!child || child->parent == node);
        EXPECT_TRUE(!child || child->black || node->black);
    }
    const int height = CheckedBlackHeight(node->child[rb_node::kLeft]);
    EXPECT_EQ(CheckedBlackHeight(node->child[rb_node::kRight]), height);
    return height + node->black;
}

void ExpectSameAndBalanced(const xmap<int, int>& map, const std::map<int, int>& model)
{
    EXPECT_EQ(map.count(), std::ssize(model));
    EXPECT_TRUE(std::equal(map.begin(), map.end(), model.begin(), model.end()));
    const rb_node* root = map.begin().links();
    while (root && root->parent)
        root = root->parent;
    CheckedBlackHeight(root);
}

TEST(OrderedContainers, MapFollowsTheStandardOneAndStaysBalanced)
{
    std::mt19937 random(7);
    xmap<int, int> map;
    std::map<int, int> model;
    for (int step = 0; step < 6000 && !HasFailure(); ++step) {
        const int key = static_cast<int>(random() % 150);
        const bool growing = step / 1000 % 2 == 0;
        if (random() % 10 < (growing ? 7u : 1u))
            EXPECT_EQ(*map.insert(key, step), *model.emplace(key, step).first);
        else
            EXPECT_EQ(map.erase(key), model.erase(key) == 1);
        if (step % 500 == 0)
            map = xmap<int, int>(map);
        ExpectSameAndBalanced(map, model);
    }
}

TEST(OrderedContainers, ErasingKeepsOtherIteratorsValid)
{
    xset<int> set;
    std::vector<xset<int>::iterator> positions;
    for (int key = 0; key < 100; ++key)
        positions.push_back(set.insert(key));
    for (int key = 1; key < 100; key += 2)
        set.erase(key);
    for (int key = 0; key < 100; key += 2)
        EXPECT_EQ(set.find(key), positions[key]);
    EXPECT_EQ(++set.end(), set.end());
}

TEST(OrderedContainers, TheKeyTypeDecidesAboutCase)
{
    xset<xstring_nocase> names;
    xset<xstring> paths;
    for (const char16_t* name : {u"README.txt", u"Readme.TXT", u"a", u"_"}) {
        names.insert(name);
        paths.insert(name);
    }
    EXPECT_THAT(std::vector<xstring>(names.begin(), names.end()), ElementsAre(u"_", u"a", u"README.txt"));
    EXPECT_EQ(paths.count(), 4);
}

} // namespace
} // namespace dori
