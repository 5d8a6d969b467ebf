/*
 * Pins down where a string list stores its elements: a single one inside the list object, more of
 * them in a heap buffer. The tests grow, copy, move and assign lists, then compare the contents
 * through Items and the storage through IsInline and element addresses.
 */
#include "engine/graphics/sprites/InlineList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using SprSDK::CInlineList;

namespace {

std::vector<std::string> Items(const CInlineList<std::string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(InlineList, OneElementStaysInsideAndMoreMoveToTheHeap)
{
    CInlineList<std::string> list;
    EXPECT_TRUE(list.IsInline());
    list.push_back("a long enough string to live on the heap by itself");
    EXPECT_TRUE(list.IsInline());
    // The argument refers to an element that moves while the list grows.
    list.push_back(list[0]);
    list.emplace_back("c");
    EXPECT_FALSE(list.IsInline());
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a long enough string to live on the heap by itself",
                                                     "a long enough string to live on the heap by itself", "c"}));
    list.clear();
    EXPECT_TRUE(list.empty());
    list.reserve(10);
    EXPECT_GE(list.capacity(), 10u);
}

TEST(InlineList, CopiesAndMovesOwnTheirElements)
{
    CInlineList<std::string> one;
    one.push_back("x");
    CInlineList<std::string> copy(one);
    // Writing to the copy must leave the x in the source alone.
    copy[0] = "y";
    EXPECT_TRUE(copy.IsInline());
    EXPECT_EQ(Items(one), std::vector<std::string>{"x"});

    CInlineList<std::string> many;
    for (const char* s : {"p", "q", "r"})
        many.push_back(s);
    // Taken before the move, since many is empty afterwards.
    const std::string* pFirst = &many[0];
    CInlineList<std::string> moved(std::move(many));
    EXPECT_EQ(&moved[0], pFirst);  // the heap buffer changes hands
    EXPECT_TRUE(many.empty());
    EXPECT_TRUE(many.IsInline());

    // A lone inline element has no buffer to hand over, so the string itself moves and the target
    // stays inline.
    CInlineList<std::string> movedInline(std::move(one));
    EXPECT_EQ(Items(movedInline), std::vector<std::string>{"x"});
    EXPECT_TRUE(movedInline.IsInline());

    copy = moved;
    EXPECT_EQ(Items(copy), (std::vector<std::string>{"p", "q", "r"}));
    moved = std::move(movedInline);
    EXPECT_EQ(Items(moved), std::vector<std::string>{"x"});
    // Self-assignment must not drop the elements before copying them.
    copy = copy;
    EXPECT_EQ(copy.size(), 3u);
}

}  // namespace
