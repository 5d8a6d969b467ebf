/*
 * Exercises the share-counted strings CString and CWString, the block pools beneath them, and the
 * free functions that parse numbers and convert between UTF-8 and UTF-16. The tests look behind
 * the text: CStr() addresses tell a shared buffer from a copied one, and the header gives share
 * count, pool class and capacity. The pools reached through GetPools() are static and outlive a
 * test, so their counters are compared with a snapshot taken earlier in the same test, while tests
 * of exact pool behaviour build a local CStringPool. Small helpers turn strings into standard
 * types by length, which keeps embedded zeros visible to the comparisons.
 */
#include "engine/core/String.h"

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using Engine::CString;
using Engine::CStringHeader;
using Engine::CWString;

namespace {

// Reads the count straight from the header; the shared empty string is not counted and shows -1
// here.
int32_t ShareCount(const CString& s)
{
    return s.GetHeader()->shareCount.load();
}

// Builds from the stored length, so text behind an embedded 0 takes part in a comparison, where
// EXPECT_STREQ would stop at the 0.
std::string Text(const CString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.GetLength()));
}

// A length-0 string in a buffer of its own, as formatting an empty text leaves it.
CString OwnEmpty()
{
    CString s = CString::Format("%s", "");
    // Guards what the callers rely on: if this were the shared empty string, the order tests would
    // compare that buffer with itself. ASSERT_ macros cannot be used here because the function
    // returns a value.
    EXPECT_FALSE(s.IsSharedEmpty());
    EXPECT_EQ(s.GetLength(), 0);
    return s;
}

// Snapshots the running number of allocations per pool. The counter does not fall when a block is
// given back, so the difference of two snapshots also shows short-lived buffers, provided no other
// string is made in between.
std::vector<int64_t> PoolAllocCounts()
{
    std::vector<int64_t> counts;
    for (int i = 0; i < Engine::kStringPoolCount; ++i) {
        counts.push_back(CString::GetPools()[i].GetAllocCount());
    }
    return counts;
}

// Passes the length explicitly, so the view needs no terminator and lone surrogates go in
// unchanged.
CWString Wide(std::u16string_view units)
{
    CWString w;
    w.AssignBuffer(units.data(), static_cast<int32_t>(units.size()));
    return w;
}

std::u16string Units(const CWString& w)
{
    return std::u16string(w.CStr(), static_cast<size_t>(w.GetLength()));
}

}  // namespace

TEST(String, EmptyFormsShareOneUncountedBuffer)
{
    CString a;
    CString b("");
    CString c(static_cast<const char*>(nullptr));
    // Clear() on a string that held text has to end at the same buffer as the three strings built
    // empty.
    CString d("text");
    d.Clear();
    for (const CString* s : {&a, &b, &c, &d}) {
        EXPECT_TRUE(s->IsSharedEmpty());
        EXPECT_EQ(s->GetHeader(), CString::GetEmpty().GetHeader());
        // The two accessors differ for the empty string: one reports null, the other still gives a
        // readable, terminated text.
        EXPECT_EQ(s->GetCStrOrNull(), nullptr);
        EXPECT_STREQ(s->CharPtrAt(0), "");
    }
    // A copy leaves the count at -1, so the number of empty strings in use leaves no trace in the
    // shared header.
    CString copy(a);
    EXPECT_EQ(ShareCount(a), -1);
    EXPECT_EQ(ShareCount(copy), -1);
}

TEST(String, BufferClassesByLength)
{
    // Up to 64 characters the buffer takes the smallest class of 16, 24, 32 and 64 that holds the
    // length, so 16 stays in 16 while 17 moves to 24. Above that the capacity is the exact length,
    // and the pool class repeats it: 65 gives 65 and 65.
    struct Case {
        int length;
        int32_t poolClass;
        int32_t capacity;
    } cases[] = {{1, 16, 16}, {16, 16, 16}, {17, 24, 24}, {24, 24, 24}, {25, 32, 32}, {33, 64, 64}, {64, 64, 64},
                 {65, 65, 65}, {300, 300, 300}};
    for (const Case& c : cases) {
        CString s(std::string(static_cast<size_t>(c.length), 'x').c_str());
        EXPECT_EQ(s.GetLength(), c.length);
        EXPECT_EQ(s.GetHeader()->poolClass, c.poolClass) << c.length;
        EXPECT_EQ(s.GetHeader()->capacity, c.capacity) << c.length;
        EXPECT_EQ(ShareCount(s), 1);
        // Capacity leaves out the terminator: a text of 16 fills a capacity of 16 and its 0 sits
        // one place behind.
        EXPECT_EQ(s.CStr()[c.length], 0);
    }
}

TEST(String, PoolHandsOutBlocksInAddressOrderAndReusesFreedOnes)
{
    Engine::CStringPool pool;
    // Blocks of 33 bytes, four to a chunk. The size is rounded up to a multiple of 8, hence 40.
    pool.Init(33, 4);
    EXPECT_EQ(pool.GetBlockSize(), 40);
    char* a = static_cast<char*>(pool.Alloc());
    char* b = static_cast<char*>(pool.Alloc());
    char* c = static_cast<char*>(pool.Alloc());
    EXPECT_EQ(b - a, 40);
    EXPECT_EQ(c - b, 40);
    // Checked for the first block alone: with a step of 40 bytes the next one cannot be 16-aligned
    // as well.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
    // The block freed last is the next one handed out, ahead of the untouched rest of the chunk.
    pool.Free(b);
    EXPECT_EQ(pool.Alloc(), b);
    // Takes the fourth and last block of the first chunk, so the following Alloc() has to open a
    // second one. In use are then a, b again, c and these two, which makes 5.
    pool.Alloc();
    void* fromSecondChunk = pool.Alloc();
    EXPECT_NE(fromSecondChunk, nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 5);
    // Sets the used count to 0 although five blocks were not freed one by one.
    pool.ReleaseAll();
    EXPECT_EQ(pool.GetUsedCount(), 0);
}

TEST(String, ReleasedBuffersGoBackToTheirPool)
{
    int64_t before = CString::GetPools()[1].GetUsedCount();
    {
        // 17 characters fall into the 24 class, which is pool 1. The copy adds a share but no
        // block, hence before + 1 for two strings.
        CString s("seventeen chars!!");
        CString t(s);
        EXPECT_EQ(CString::GetPools()[1].GetUsedCount(), before + 1);
        EXPECT_EQ(ShareCount(s), 2);
    }
    EXPECT_EQ(CString::GetPools()[1].GetUsedCount(), before);
}

// Every edit starts from a copy that shares the buffer of the original, so it must move to another
// buffer before it writes. Lack of room is not the cause: "hello world" has 11 characters and
// would fit the capacity of 16.
TEST(String, ModifiedCopyLeavesOriginalAndItsBufferUntouched)
{
    CString original("hello");
    const char* buffer = original.CStr();
    struct Edit {
        const char* name;
        void (*apply)(CString&);
        const char* expected;
    } edits[] = {
        {"append", [](CString& s) { s.AppendCStr(" world"); }, "hello world"},
        {"insert", [](CString& s) { s.Insert(0, CString(">")); }, ">hello"},
        {"erase", [](CString& s) { s.Erase(1, 2); }, "hlo"},
        {"replace", [](CString& s) { s.ReplaceAll(CString("l"), CString("L")); }, "heLLo"},
        {"format", [](CString& s) { s = CString::Format("%d", 42); }, "42"},
        {"assign", [](CString& s) { s.AssignCStr("bye"); }, "bye"},
    };
    for (const Edit& edit : edits) {
        CString copy(original);
        EXPECT_EQ(copy.CStr(), buffer);
        edit.apply(copy);
        EXPECT_EQ(Text(copy), edit.expected) << edit.name;
        EXPECT_NE(copy.CStr(), buffer) << edit.name;
        EXPECT_EQ(original.CStr(), buffer) << edit.name;
        EXPECT_STREQ(original.CStr(), "hello") << edit.name;
        // The edited copy has dropped its share of the old buffer, although the copy itself still
        // exists at this point.
        EXPECT_EQ(ShareCount(original), 1) << edit.name;
    }
}

TEST(String, AppendGrowsToPowersOfTwo)
{
    // The requested capacity is the smallest power of two strictly above the total, so 8 asks for
    // 16 and 64 asks for 128. The buffer classes then round it again: a total of 7 asks for 8 and
    // gets 16.
    struct Case {
        int32_t total;
        int32_t requested;
        int32_t capacity;
    } cases[] = {{7, 8, 16}, {8, 16, 16}, {9, 16, 16}, {16, 32, 32}, {40, 64, 64}, {64, 128, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(CString::ConcatCapacity(c.total), c.requested) << c.total;
        CString shared("abcd");
        // The second share forces the append into a new buffer. Without it a total of 16 would fit
        // the existing 16 and the capacity would not become 32.
        CString keep(shared);
        shared.AppendCStr(std::string(static_cast<size_t>(c.total - 4), 'z').c_str());
        EXPECT_EQ(shared.GetLength(), c.total);
        EXPECT_EQ(shared.GetHeader()->capacity, c.capacity) << c.total;
        EXPECT_STREQ(keep.CStr(), "abcd");
    }
}

TEST(String, AppendWritesInPlaceWhileTheBufferHasRoom)
{
    CString s("abc");
    const char* buffer = s.CStr();
    s.AppendCStr("def");
    EXPECT_EQ(s.CStr(), buffer);
    // Source and destination lie in the same buffer: 6 + 3 = 9 characters still fit into 16, so
    // nothing moves.
    s.AppendBuffer(s.CStr(), 3);  // from itself
    EXPECT_STREQ(s.CStr(), "abcdefabc");
    EXPECT_EQ(s.CStr(), buffer);
    // 9 + 9 = 18 exceeds 16. The source points into the old buffer, which therefore has to stay
    // readable until its text has been copied to the new one.
    s.AppendBuffer(s.CStr(), s.GetLength());  // from itself, regrowing
    EXPECT_STREQ(s.CStr(), "abcdefabcabcdefabc");
    s.AppendCStr("");
    s.AppendCStr(nullptr);
    EXPECT_EQ(s.GetLength(), 18);
    EXPECT_EQ(Text(CString("ab") + CString("cd") + "ef"), "abcdef");
    // Joining two empty strings yields the shared empty string instead of a buffer of its own.
    EXPECT_TRUE(CString::Concat(CString(), CString()).IsSharedEmpty());
}

TEST(String, FormatDoublesCapacityUntilTheTextFits)
{
    std::string hundred(100, 'q');
    std::vector<int64_t> before = PoolAllocCounts();
    CString s = CString::Format("%s", hundred.c_str());
    // Must be taken before another string is made, or that string's block would be counted as one
    // of the attempts.
    std::vector<int64_t> after = PoolAllocCounts();
    // Tried with 16, 32 and 64 characters from the pools, then 128 from the heap.
    EXPECT_EQ(after[0] - before[0], 1);
    // Doubling goes from 16 to 32 and so skips the 24 class, which is pool 1.
    EXPECT_EQ(after[1] - before[1], 0);
    EXPECT_EQ(after[2] - before[2], 1);
    EXPECT_EQ(after[3] - before[3], 1);
    // 100 characters need the fourth attempt. 128 lies above the largest pool class, so the buffer
    // comes from the heap and no pool counter shows it.
    EXPECT_EQ(s.GetHeader()->capacity, 128);
    EXPECT_EQ(s.GetHeader()->poolClass, 128);
    EXPECT_EQ(Text(s), hundred);

    EXPECT_EQ(Text(CString::Format("%d-%s-%.2f", -7, "x", 1.5)), "-7-x-1.50");
    // Every retry formats the same arguments again.
    EXPECT_EQ(Text(CString::Format("%s|%s|%s", hundred.c_str(), "b", hundred.c_str())),
              hundred + "|b|" + hundred);
}

TEST(String, AssignmentRules)
{
    CString a("alpha");
    CString b;
    b = a;
    EXPECT_EQ(b.CStr(), a.CStr());
    EXPECT_EQ(ShareCount(a), 2);
    // Dropping the old share before taking the new one would be harmless here, with two shares,
    // but the count must come out unchanged either way.
    b = b;  // self
    EXPECT_EQ(ShareCount(a), 2);

    // The shared empty string leaves an unshared buffer in place with length 0 ...
    CString own("owned");
    const char* buffer = own.CStr();
    // The result of assigning an empty CString depends on the target: own ends up empty but not
    // null-like, a state that EqualsCStr() and Less() tell apart from the shared empty string.
    const CString empty;
    own = empty;
    EXPECT_EQ(own.CStr(), buffer);
    EXPECT_EQ(own.GetLength(), 0);
    EXPECT_FALSE(own.IsSharedEmpty());
    // ... and turns a shared one into the shared empty string.
    b = empty;
    EXPECT_TRUE(b.IsSharedEmpty());
    EXPECT_EQ(ShareCount(a), 1);

    // C strings copy in place when the buffer is unshared and large enough.
    CString c("longer text");
    buffer = c.CStr();
    c.AssignCStr("short");
    EXPECT_EQ(c.CStr(), buffer);
    // The source starts one character into the destination, so the copy must cope with overlap to
    // turn "short" into "hort".
    c.AssignCStr(c.CStr() + 1);  // overlapping
    EXPECT_STREQ(c.CStr(), "hort");
    // Unlike an empty CString, an empty C string gives up even an unshared buffer.
    c.AssignCStr("");
    EXPECT_TRUE(c.IsSharedEmpty());

    CString x("x");
    CString y("y");
    x.Swap(y);
    EXPECT_STREQ(x.CStr(), "y");
    EXPECT_STREQ(y.CStr(), "x");

    CString moved(std::move(x));
    EXPECT_STREQ(moved.CStr(), "y");
    EXPECT_TRUE(x.IsSharedEmpty());  // NOLINT: a moved-from string is the empty string

    // The length comes from the caller, so the 0 in the middle is an ordinary character and 'b'
    // stays reachable.
    CString fromBuffer = CString::FromBuffer("a\0b", 3);
    EXPECT_EQ(fromBuffer.GetLength(), 3);
    EXPECT_EQ(fromBuffer[2], 'b');
}

TEST(String, UncountedArenaBufferIsCopiedAndNeverFreed)
{
    // Lays a string out by hand: the text follows the header directly, and 8 bytes leave room for
    // "abc" and its terminator.
    alignas(16) unsigned char storage[sizeof(CStringHeader) + 8] = {};
    // The count starts at 1, the share that AdoptHeader() takes over without adding one. The pool
    // class -1 marks memory belonging to neither pool nor heap. Freeing it at count 0 would hand
    // stack memory to an allocator.
    auto* header = new (storage) CStringHeader{1, 3, -1, 3};
    std::memcpy(storage + sizeof(CStringHeader), "abc", 4);
    {
        CString arena = CString::AdoptHeader(header);
        CString copy(arena);
        EXPECT_EQ(copy.CStr(), arena.CStr());
        EXPECT_EQ(header->shareCount.load(), 2);
    }
    // Both shares released: nothing freed, the text is still there.
    EXPECT_EQ(header->shareCount.load(), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(storage + sizeof(CStringHeader)), "abc");
}

// There are two empty states. The shared empty string matches a null C string and not "", while a
// buffer of length 0 does the reverse. Equals() treats both as equal, yet Less() and
// CompareNoCase() put the shared one first, so a container ordered by Less() keeps them as
// separate keys.
TEST(String, EqualityAndOrder)
{
    CString shared;
    CString own = OwnEmpty();
    CString a("a");

    EXPECT_TRUE(shared.EqualsCStr(nullptr));
    EXPECT_FALSE(shared.EqualsCStr(""));
    EXPECT_TRUE(own.EqualsCStr(""));
    EXPECT_FALSE(own.EqualsCStr(nullptr));
    EXPECT_FALSE(a.EqualsCStr(nullptr));
    EXPECT_TRUE(a.EqualsCStr("a"));
    EXPECT_FALSE(a.EqualsCStr("ab"));
    EXPECT_TRUE(shared.Equals(own));
    // The texts differ in the ninth character, so a comparison that stopped after eight bytes
    // would be caught.
    EXPECT_TRUE(CString("abcdefgh1").Equals(CString("abcdefgh1")));
    EXPECT_FALSE(CString("abcdefgh1").Equals(CString("abcdefgh2")));

    EXPECT_EQ(shared.CompareCStr(nullptr), 0);
    EXPECT_EQ(shared.CompareCStr(""), -1);
    EXPECT_EQ(a.CompareCStr(nullptr), 1);
    EXPECT_EQ(a.CompareCStr("b"), -1);
    // 0xE9 counts as 233 and sorts behind 'z' at 122; read as a signed char it would be -23 and
    // sort in front.
    EXPECT_EQ(CString("\xE9").CompareCStr("z"), 1);  // unsigned bytes
    EXPECT_EQ(a.CompareCStr("a"), 0);

    EXPECT_TRUE(shared.Less(own));
    EXPECT_TRUE(own.Less(a));
    EXPECT_TRUE(shared.Less(a));
    EXPECT_FALSE(own.Less(shared));
    EXPECT_FALSE(shared.Less(shared));
    EXPECT_FALSE(a.Less(own));
    EXPECT_TRUE(CString("a").Less(CString("\xE9")));

    EXPECT_EQ(shared.CompareNoCase(CString()), 0);
    EXPECT_EQ(shared.CompareNoCase(own), -1);
    EXPECT_EQ(own.CompareNoCase(shared), 1);
    EXPECT_EQ(CString("Hello").CompareNoCase(CString("hELLO")), 0);
    EXPECT_EQ(CString("abc").CompareNoCase(CString("ABD")), -1);
    EXPECT_EQ(shared.CompareNoCaseCStr(nullptr), 0);
    EXPECT_EQ(shared.CompareNoCaseCStr(""), -1);
    EXPECT_EQ(CString("YES").CompareNoCaseCStr("yes"), 0);
    EXPECT_EQ(CString("yes").CompareNoCaseCStr(nullptr), 1);
}

// Length decides before content, so "b" precedes "AA". For equal lengths the order ignores case
// and treats both slashes as the same character: "a\x" and "A/X" are not less than each other in
// either direction. Bytes compare as signed here, unlike in Less().
TEST(String, LessNoCaseOrdersFileNames)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"b", "AA", true},       {"AA", "b", false},      {"a\\x", "A/X", false}, {"A/X", "a\\x", false},
        {"abc", "ABD", true},    {"", "a", true},         {"a", "", false},       {"same", "same", false},
        {"\xE9", "a", true},  // signed bytes: 0xE9 is negative
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.a).LessNoCase(CString(c.b)), c.less) << c.a << " < " << c.b;
    }
}

TEST(String, SearchAndReplace)
{
    CString s("a/b/c");
    EXPECT_EQ(s.Find("/b"), 1);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(CString().Find("a"), -1);
    EXPECT_EQ(s.FindChar(0, '/'), 1);
    EXPECT_EQ(s.FindChar(2, '/'), 3);
    EXPECT_EQ(s.FindChar(4, '/'), -1);
    // A start beyond the end is accepted and finds nothing.
    EXPECT_EQ(s.FindChar(9, '/'), -1);

    // The scan runs left to right and continues behind each match, so "aaaa" holds two "aa", not
    // three. An empty search text matches nothing and returns 0.
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        int32_t count;
        const char* result;
    } cases[] = {
        {"a/b/c", "/", "_", 2, "a_b_c"},
        {"data\\gfx\\a.png", "\\", "/", 2, "data/gfx/a.png"},
        {"aaaa", "aa", "b", 2, "bb"},
        {"xyz", "y", "long", 1, "xlongz"},
        {"xyz", "q", "long", 0, "xyz"},
        {"abab", "ab", "", 2, ""},
        {"", "a", "b", 0, ""},
        {"abc", "", "b", 0, "abc"},
    };
    for (const Case& c : cases) {
        CString t(c.text);
        // Keeps the buffer shared, so a replacement written in place would show up in this copy.
        CString keep(t);
        EXPECT_EQ(t.ReplaceAll(CString(c.find), CString(c.with)), c.count) << c.text;
        EXPECT_EQ(Text(t), c.result) << c.text;
        EXPECT_STREQ(keep.CStr(), c.text);
    }

    // Text behind an embedded 0 is searched too.
    CString embedded = CString::FromBuffer("a.b\0c.d", 7);
    EXPECT_EQ(embedded.ReplaceAll(CString("."), CString("::")), 2);
    EXPECT_EQ(Text(embedded), std::string("a::b\0c::d", 9));

    // Replacing a string by itself, through shared buffers.
    CString self("xx");
    // The string being changed is also the search text, so its old characters must remain readable
    // until the search is over.
    EXPECT_EQ(self.ReplaceAll(self, CString("y")), 1);
    EXPECT_STREQ(self.CStr(), "y");
}

TEST(String, MidEraseInsertAndTokens)
{
    CString s("abcdef");
    // A negative start becomes 0 and the count keeps its full size: (-2, 2) gives "ab", not an
    // empty text. A count reaching past the end is cut, and one of 0 or less gives nothing.
    struct MidCase {
        int32_t start;
        int32_t count;
        const char* result;
    } mids[] = {{1, 3, "bcd"}, {0, 6, "abcdef"}, {4, 10, "ef"}, {-2, 2, "ab"}, {9, 2, ""}, {2, 0, ""}, {3, -1, ""}};
    for (const MidCase& m : mids) {
        EXPECT_EQ(Text(s.Mid(m.start, m.count)), m.result) << m.start << "," << m.count;
    }
    // A range covering the whole text returns another share of the same buffer instead of a copy.
    EXPECT_EQ(s.Mid(0, 6).CStr(), s.CStr());

    struct EraseCase {
        int32_t start;
        int32_t count;
        const char* result;
    } erases[] = {{1, 2, "adef"}, {4, 100, "abcd"}, {-3, 1, "bcdef"}, {6, 1, "abcdef"}, {2, 0, "abcdef"}};
    for (const EraseCase& e : erases) {
        CString t(s);
        // Erase() returns the length from before the call: removing 2 of 6 characters still
        // answers 6. Insert() below returns the new length.
        EXPECT_EQ(t.Erase(e.start, e.count), 6);
        EXPECT_EQ(Text(t), e.result) << e.start << "," << e.count;
    }
    EXPECT_STREQ(s.CStr(), "abcdef");

    CString t("ac");
    EXPECT_EQ(t.Insert(1, CString("b")), 3);
    // Positions are clamped to the text: -5 inserts at the front and 99 at the end.
    EXPECT_EQ(t.Insert(-5, CString("<")), 4);
    EXPECT_EQ(t.Insert(99, CString(">")), 5);
    EXPECT_EQ(t.Insert(2, CString()), 5);
    EXPECT_STREQ(t.CStr(), "<abc>");
    // Argument and target are the same object. The result is the old text up to 1, the whole old
    // text, then its rest: "<" + "<abc>" + "abc>", 10 characters.
    EXPECT_EQ(t.Insert(1, t), 10);
    EXPECT_STREQ(t.CStr(), "<<abc>abc>");
    CString e;
    e.Insert(3, CString("x"));
    EXPECT_STREQ(e.CStr(), "x");

    CString colon("key:value:more");
    EXPECT_EQ(Text(colon.TokenToColon(0)), "key");
    // The token ends before the colon and the caller steps over it: "key" ends at 3, so the next
    // start is 4. The last token runs to the end of the text.
    EXPECT_EQ(Text(colon.TokenToColon(4)), "value");
    EXPECT_EQ(Text(colon.TokenToColon(10)), "more");
    EXPECT_TRUE(colon.TokenToColon(14).IsSharedEmpty());
}

TEST(String, ReadLineSplitsOnAnyBreak)
{
    CString text("a\r\nb\nc");
    int32_t cursor = 0;
    EXPECT_EQ(Text(text.ReadLine(cursor)), "a");
    // "\r\n" counts as one break, so the cursor goes from 0 to 3, past both characters.
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(Text(text.ReadLine(cursor)), "b");
    EXPECT_EQ(Text(text.ReadLine(cursor)), "c");
    EXPECT_EQ(cursor, 6);
    // At the end the cursor stays put. An empty result does not prove the end, because blank lines
    // are empty too; callers compare the cursor with the length, as the loop below does.
    EXPECT_TRUE(text.ReadLine(cursor).IsSharedEmpty());
    EXPECT_EQ(cursor, 6);

    // Two "\r" in a row are two breaks, as are two "\n", and an embedded 0 breaks a line as well.
    // That makes six lines out of 8 characters.
    CString breaks = CString::FromBuffer("\r\rx\n\ny\0z", 8);
    std::vector<std::string> lines;
    cursor = 0;
    while (cursor < breaks.GetLength()) {
        lines.push_back(Text(breaks.ReadLine(cursor)));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "x", "", "y", "z"}));
}

TEST(String, ParseIntToken)
{
    // A refusal leaves the cursor at its start, even when a sign was already seen: "-x" stays at
    // 0. On success it stops at the first character behind the digits, so "12ab" gives 12 and
    // cursor 2.
    struct Case {
        const char* text;
        int32_t start;
        bool ok;
        int32_t value;
        int32_t cursor;
    } cases[] = {
        {"-x", 0, false, 0, 0},  {"12ab", 0, true, 12, 2}, {"-34", 0, true, -34, 3}, {"a7", 1, true, 7, 2},
        {"7", 1, false, 0, 1},   {"-", 0, false, 0, 0},    {"x", 0, false, 0, 0},    {"", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t cursor = c.start;
        int32_t value = 0;
        EXPECT_EQ(Engine::ParseIntToken(CString(c.text), cursor, value), c.ok) << c.text;
        EXPECT_EQ(cursor, c.cursor) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(String, ParseNumberToken)
{
    // withDigits: what the variant for written numbers answers; when it accepts, it reads what the plain reader does.
    struct Case {
        const char* text;
        bool ok;
        float value;
        int32_t cursor;
        bool withDigits;
    } cases[] = {
        {"-.5", true, -0.5f, 3, true},    {"5.x", true, 5.0f, 2, true},   {"55.x", true, 55.0f, 3, true},
        {".", false, 0, 0, false},        {"-.x", false, 0, 0, false},    {"abc", true, 0.0f, 0, false},
        {"-", true, -0.0f, 1, false},     {"-,1", true, -0.0f, 1, false}, {"12.25z", true, 12.25f, 5, true},
        {".75", true, 0.75f, 3, true},    {"5 x", true, 5.0f, 1, true},   {"", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        int32_t cursor = 0;
        // A value no case produces, so the last check can show that the variant leaves its output
        // alone when it refuses.
        float value = 99.0f;
        EXPECT_EQ(Engine::ParseNumberToken(CString(c.text), cursor, value), c.ok) << c.text;
        EXPECT_EQ(cursor, c.cursor) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
            // -0.0 equals 0.0 in a float comparison, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        }
        cursor = 0;
        value = 99.0f;
        EXPECT_EQ(Engine::ParseNumberTokenWithDigits(CString(c.text), cursor, value), c.withDigits) << c.text;
        EXPECT_EQ(cursor, c.withDigits ? c.cursor : 0) << c.text;
        EXPECT_FLOAT_EQ(value, c.withDigits ? c.value : 99.0f) << c.text;
    }
}

TEST(String, Utf8AndUtf16ConvertBothWays)
{
    // Characters above U+FFFF become surrogate pairs. F0 9F 98 80 is U+1F600; less 0x10000 that is
    // 0xF600, whose upper ten bits give 0xD800 + 0x3D = 0xD83D and lower ten 0xDC00 + 0x200 =
    // 0xDE00. The last case holds U+10FFFF, the highest code point.
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"A\xC3\xA9", u"A\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
        {"x\xF4\x8F\xBF\xBFy", std::u16string{u'x', 0xDBFF, 0xDFFF, u'y'}},
    };
    for (const Case& c : cases) {
        CWString wide = Engine::Utf8ToWide(CString(c.utf8));
        EXPECT_EQ(Units(wide), c.utf16) << c.utf8;
        EXPECT_EQ(Text(Engine::WideToUtf8(Wide(c.utf16))), c.utf8) << c.utf8;
    }
    // Stray continuation and Latin-1 bytes pass through as units of their own.
    EXPECT_EQ(Units(Engine::Utf8ToWide(CString("\x80\xC1\xFFz"))), (std::u16string{0x80, 0xC1, 0xFF, u'z'}));
    // A lone surrogate keeps its 3 bytes.
    EXPECT_EQ(Text(Engine::WideToUtf8(Wide(std::u16string{0xD83D, u'a'}))), "\xED\xA0\xBD" "a");
    EXPECT_TRUE(Engine::Utf8ToWide(CString()).IsSharedEmpty());
    EXPECT_TRUE(Engine::WideToUtf8(CWString()).IsSharedEmpty());
}

TEST(String, Utf8SequenceCutByTheTerminatorEndsTheText)
{
    // A lead byte whose continuation is missing is dropped and conversion stops, unlike stray
    // bytes, which pass through. In the third case a 0 stands where a continuation belongs, so the
    // 0xAC behind it is not converted either.
    struct Case {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"ab\xE2", u"ab"},
        {"ab\xE2\x82", u"ab"},
        {std::string("\xE2\0\xAC", 3), u""},
        {"\xF0\x9F\x98", u""},
        {"q\xC3", u"q"},
    };
    for (const Case& c : cases) {
        CString s = CString::FromBuffer(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(Units(Engine::Utf8ToWide(s)), c.units);
    }
}

TEST(String, WideStringsFollowTheSameRules)
{
    CWString a = CWString::FromUtf16(u"wide text");
    EXPECT_EQ(a.GetLength(), 9);
    // Classes count characters, not bytes: 9 wide characters take 18 bytes and still use the 16
    // class.
    EXPECT_EQ(a.GetHeader()->poolClass, 16);
    CWString b(a);
    EXPECT_EQ(b.CStr(), a.CStr());
    EXPECT_EQ(a.GetHeader()->shareCount.load(), 2);
    b.AssignBuffer(u"other", 5);
    EXPECT_NE(b.CStr(), a.CStr());
    EXPECT_EQ(Units(a), u"wide text");
    EXPECT_TRUE(CWString::FromUtf16(nullptr).IsSharedEmpty());
    EXPECT_TRUE(CWString::FromUtf16(u"").IsSharedEmpty());
    EXPECT_EQ(CWString().GetCStrOrNull(), nullptr);
    // The narrow and wide types have separate shared empty buffers.
    EXPECT_NE(CWString::GetEmpty().GetHeader(), CString::GetEmpty().GetHeader());

    CWString c;
    c.ConcatBuffers(u"ab", 2, u"cd", 2);
    EXPECT_EQ(Units(c), u"abcd");
    // Four characters ask for 8 and the smallest class makes that 16, as with narrow strings.
    EXPECT_EQ(c.GetHeader()->capacity, 16);
    CWString big = Wide(std::u16string(65, u'w'));
    EXPECT_EQ(big.GetHeader()->poolClass, 65);
    EXPECT_TRUE(Wide(u"xy") == Wide(u"xy"));
    // Header, capacity and terminator, rounded up to 8: 16 + 17 * 2 = 50 becomes 56 for the wide
    // 16 class, and 16 + 65 = 81 becomes 88 for the narrow 64 class.
    EXPECT_EQ(CWString::GetPools()[0].GetBlockSize(), 56);
    EXPECT_EQ(CString::GetPools()[3].GetBlockSize(), 88);
}

TEST(String, CopiesReleasedOnFourThreadsKeepCountsAndTexts)
{
    CString shared("shared between threads");
    std::vector<std::thread> threads;
    // Every thread writes to its own element, so the vector needs no lock, and it is read after
    // the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, &failures, t] {
            for (int i = 0; i < 20000; ++i) {
                CString copy(shared);
                CString mine = CString::Format("thread %d item %d", t, i);
                CString another(mine);
                // Some copies detach while other threads are still sharing the buffer, which mixes
                // plain releases with copy-on-write.
                if (i % 7 == 0) {
                    copy.AppendCStr("!");
                }
                // Compares just the first 22 characters, the length of the shared text, because
                // the copy may have gained a "!".
                if (!another.Equals(mine) || std::strncmp(copy.CStr(), "shared between threads", 22) != 0) {
                    ++failures[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(ShareCount(shared), 1);
    EXPECT_STREQ(shared.CStr(), "shared between threads");
}

namespace {

// Counts blocks currently handed out. Unlike the allocation counts these fall on release, so a
// return to the earlier snapshot shows that nothing was kept.
std::vector<int64_t> PoolUsedCounts()
{
    std::vector<int64_t> counts;
    for (int i = 0; i < Engine::kStringPoolCount; ++i) {
        counts.push_back(CString::GetPools()[i].GetUsedCount());
    }
    return counts;
}

}  // namespace

TEST(String, PoolTakesAndGivesBackBlocksInBatches)
{
    Engine::CStringPool pool;
    pool.Init(33, 4);
    // Six blocks span two chunks; the first four come in address order, as one by one.
    void* blocks[6];
    pool.AllocMany(6, blocks);
    EXPECT_EQ(pool.GetUsedCount(), 6);
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 40);
    EXPECT_EQ(static_cast<char*>(blocks[3]) - static_cast<char*>(blocks[2]), 40);
    for (int i = 0; i < 6; ++i) {
        for (int j = i + 1; j < 6; ++j) {
            EXPECT_NE(blocks[i], blocks[j]);
        }
    }
    // A chain of three given back at once comes out again in the order single frees would give: last freed first.
    *static_cast<void**>(blocks[3]) = blocks[1];
    *static_cast<void**>(blocks[1]) = blocks[4];
    // The links live in the first bytes of the freed blocks. The caller joins 3 to 1 and 1 to 4,
    // and passes the first block, the last block and the count; the last block's own link is left
    // unset.
    pool.FreeChain(blocks[3], blocks[4], 3);
    EXPECT_EQ(pool.GetUsedCount(), 3);
    EXPECT_EQ(pool.Alloc(), blocks[3]);
    EXPECT_EQ(pool.Alloc(), blocks[1]);
    EXPECT_EQ(pool.Alloc(), blocks[4]);
    // An empty chain is allowed and changes nothing.
    pool.FreeChain(nullptr, nullptr, 0);
    EXPECT_EQ(pool.GetUsedCount(), 6);
    pool.ReleaseAll();
}

TEST(String, BuffersMadeTogetherMatchBuffersMadeOneByOne)
{
    // More lengths than one batch holds, every class and its edges, the empty length and heap lengths.
    const int32_t classes[] = {0, 1, 16, 17, 24, 25, 32, 33, 64, 65, 300};
    std::vector<int32_t> lengths;
    for (int round = 0; round < 4; ++round) {
        lengths.insert(lengths.end(), std::begin(classes), std::end(classes));
    }
    const std::vector<int64_t> usedBefore = PoolUsedCounts();
    std::vector<CStringHeader*> headers(lengths.size());
    CString::AllocBuffers(lengths.data(), static_cast<int32_t>(lengths.size()), headers.data());
    const int32_t poolClasses[Engine::kStringPoolCount] = {16, 24, 32, 64};
    std::vector<int64_t> expectedUsed = usedBefore;
    for (size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(lengths[i]);
        // The single allocation is the reference for its batch counterpart, so the test holds no
        // table of expected header values.
        CStringHeader* one = CString::AllocBuffer(-1, lengths[i]);
        EXPECT_EQ(headers[i]->length, one->length);
        EXPECT_EQ(headers[i]->poolClass, one->poolClass);
        EXPECT_EQ(headers[i]->capacity, one->capacity);
        EXPECT_EQ(headers[i]->shareCount.load(), one->shareCount.load());
        EXPECT_EQ(reinterpret_cast<char*>(headers[i] + 1)[lengths[i]], 0);
        if (lengths[i] == 0) {
            EXPECT_EQ(headers[i], CString::GetEmpty().GetHeader());
        }
        // Of each round, two lengths fall into every pool, so four rounds add 8 blocks per pool.
        // Lengths 65 and 300 come from the heap and add none.
        for (int k = 0; k < Engine::kStringPoolCount; ++k) {
            if (headers[i]->poolClass == poolClasses[k]) {
                expectedUsed[static_cast<size_t>(k)] += 1;
            }
        }
        // Released at once, so that the counts below contain the batch buffers alone.
        CString::ReleaseHeader(one);
    }
    EXPECT_EQ(PoolUsedCounts(), expectedUsed);
    for (CStringHeader* header : headers) {
        // For length 0 this passes the header of the shared empty string, which has to tolerate
        // being released.
        CString::ReleaseHeader(header);
    }
    EXPECT_EQ(PoolUsedCounts(), usedBefore);
}

TEST(String, ReleaserDropsEverySharePoolBlocksBackOnFlush)
{
    alignas(16) unsigned char storage[sizeof(CStringHeader) + 8] = {};
    auto* arenaHeader = new (storage) CStringHeader{1, 3, -1, 3};
    std::memcpy(storage + sizeof(CStringHeader), "abc", 4);

    // Taken before kept exists, which is why kept must be cleared before the final comparison.
    const std::vector<int64_t> usedBefore = PoolUsedCounts();
    CString kept("kept by a copy");
    CString keptCopy(kept);
    {
        Engine::CStringReleaser releaser;
        // More strings than one window, of every kind a tree holds.
        std::vector<CString> strings;
        // The lengths run from 1 to 77 and from 60 to 117, so both series cross the limit of 64
        // between pool and heap buffers.
        for (int i = 0; i < 20; ++i) {
            strings.emplace_back(std::string(static_cast<size_t>(1 + i * 4), 'x').c_str());
            strings.emplace_back(std::string(static_cast<size_t>(60 + i * 3), 'y').c_str());
            strings.emplace_back();
        }
        strings.push_back(OwnEmpty());
        strings.push_back(kept);
        strings.push_back(CString::AdoptHeader(arenaHeader));
        // The shares are kept, keptCopy and the element in the vector.
        EXPECT_EQ(ShareCount(kept), 3);
        for (CString& s : strings) {
            // The string is left as the shared empty string, so the vector's destructor cannot
            // drop the same share twice.
            releaser.Release(s);
            EXPECT_TRUE(s.IsSharedEmpty());
        }
        // Has to come before the count checks, because the releaser may still be holding back
        // releases.
        releaser.Flush();
        EXPECT_EQ(ShareCount(kept), 2);
        // The copy's share went; the releaser's own is all that kept the arena text counted.
        EXPECT_EQ(arenaHeader->shareCount.load(), 0);
        // A releaser can be used again after a flush, and its destructor flushes.
        CString later("later");
        releaser.Release(later);
    }
    keptCopy.Clear();
    EXPECT_EQ(ShareCount(kept), 1);
    EXPECT_STREQ(kept.CStr(), "kept by a copy");
    kept.Clear();
    // Also covers the string given to the releaser after the flush, whose block had to come back
    // through the destructor.
    EXPECT_EQ(PoolUsedCounts(), usedBefore);
    EXPECT_STREQ(reinterpret_cast<char*>(storage + sizeof(CStringHeader)), "abc");
}
