#include "base/wstringset.h"
#include "base/xarray.h"
#include "base/xmap.h"
#include "base/xqueue.h"
#include "base/xset.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>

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

TEST(SequentialContainers, ArraysGrowByStepsAndKeepTheirElements)
{
    xarray<int> numbers(1);
    EXPECT_EQ(numbers.capacity(), 64);
    numbers[63] = 7;
    numbers.reserve(65);
    numbers.reserve(2);
    EXPECT_EQ(numbers.capacity(), 128);
    EXPECT_EQ(numbers[63], 7);

    xvector<xstring> texts;
    texts[20] = u"last";
    EXPECT_EQ(texts.capacity(), 32);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), xstring()), 31);
}

TEST(SequentialContainers, StackReversesAndSharedQueueKeepsOrder)
{
    xstack<int> stack;
    stack.push(1);
    stack.push(2);
    EXPECT_EQ(stack.pop(), 2);
    EXPECT_EQ(stack.pop(), 1);
    EXPECT_EQ(stack.pop(), std::nullopt);

    constexpr int kCount = 20000;
    xqueuemt<int> queue;
    const std::jthread producer([&] {
        for (int value = 0; value < kCount; ++value)
            queue.push(value);
    });
    for (int expected = 0; expected < kCount;) {
        if (const auto value = queue.pop()) {
            ASSERT_EQ(*value, expected++);
        }
    }
    EXPECT_TRUE(queue.empty());
}

TEST(SequentialContainers, StringSetClampsPositionsAndIgnoresEmptyTexts)
{
    EXPECT_EQ(wstringset(nullptr).length(), 2);
    wstringset set(u"a\0bb\0");
    set.insert(-5, u"c");
    set.insert(99, u"d");
    set.add(u"");
    EXPECT_THAT(std::vector(set.begin(), set.end()), ElementsAre(u"c", u"a", u"bb", u"d"));
    EXPECT_EQ(set.length(), 10);
    EXPECT_EQ(set.get(4), nullptr);
}

} // namespace
} // namespace dori
