/*
 * Translates between virtual keys and DirectInput scan codes in both directions. One hand-written
 * table, sorted by scan code, is the only source; a second table with the pairs swapped is derived
 * from it and sorted by virtual key. Both public functions run the same binary search, each over
 * the table sorted by its own key.
 */
#include "engine/app/ScanCodes.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Engine {

namespace {

// The member first is the search key and second the answer, so the meaning of the two swaps
// between the tables.
struct SKeyPair {
    int first;
    int second;
};

// Scan code -> virtual key, sorted by scan code. Left shift is the plain shift key (16), not the separate left
// shift (160), because that is what key messages carry.
constexpr SKeyPair kScanToVirtual[] = {
    {1, 27},    {2, 49},    {3, 50},    {4, 51},    {5, 52},    {6, 53},    {7, 54},    {8, 55},    {9, 56},
    {10, 57},   {11, 48},   {12, 189},  {13, 187},  {14, 8},    {15, 9},    {16, 81},   {17, 87},   {18, 69},
    {19, 82},   {20, 84},   {21, 89},   {22, 85},   {23, 73},   {24, 79},   {25, 80},   {26, 219},  {27, 221},
    {28, 13},   {29, 162},  {30, 65},   {31, 83},   {32, 68},   {33, 70},   {34, 71},   {35, 72},   {36, 74},
    {37, 75},   {38, 76},   {39, 186},  {40, 222},  {41, 192},  {42, 16},   {43, 220},  {44, 90},   {45, 88},
    {46, 67},   {47, 86},   {48, 66},   {49, 78},   {50, 77},   {51, 188},  {52, 190},  {53, 191},  {54, 161},
    {55, 106},  {56, 164},  {57, 32},   {58, 20},   {59, 112},  {60, 113},  {61, 114},  {62, 115},  {63, 116},
    {64, 117},  {65, 118},  {66, 119},  {67, 120},  {68, 121},  {69, 144},  {70, 145},  {71, 103},  {72, 104},
    {73, 105},  {74, 109},  {75, 100},  {76, 101},  {77, 102},  {78, 107},  {79, 97},   {80, 98},   {81, 99},
    {82, 96},   {83, 110},  {87, 122},  {88, 123},  {100, 124}, {101, 125}, {102, 126}, {157, 163}, {181, 111},
    {183, 44},  {184, 165}, {197, 19},  {199, 36},  {200, 38},  {201, 33},  {203, 37},  {205, 39},  {207, 35},
    {208, 40},  {209, 34},  {210, 45},  {211, 46},  {219, 91},  {220, 92},  {221, 93},
};

// Sizes the derived table too. The assertion below checks only the number of pairs, so a new entry
// must also be put in scan code order by hand, or the binary search can miss keys.
constexpr size_t kPairCount = std::size(kScanToVirtual);
static_assert(kPairCount == 106, "the key table has 106 pairs");

// Virtual key -> scan code, sorted by virtual key; built once at start-up from the table above.
const std::array<SKeyPair, kPairCount> kVirtualToScan = [] {
    std::array<SKeyPair, kPairCount> pairs{};
    for (size_t i = 0; i < kPairCount; ++i)
        pairs[i] = {kScanToVirtual[i].second, kScanToVirtual[i].first};
    // No virtual key occurs twice in the source table, so the order is unambiguous and each key
    // leads back to one scan code.
    std::sort(pairs.begin(), pairs.end(), [](const SKeyPair& a, const SKeyPair& b) { return a.first < b.first; });
    return pairs;
}();

template <typename Range>
int Lookup(const Range& pairs, int key) {
    const auto it = std::lower_bound(std::begin(pairs), std::end(pairs), key,
                                     [](const SKeyPair& pair, int value) { return pair.first < value; });
    // The search stops at the first pair not below the key, which need not be a match: scan code
    // 90 lands on 100 and gives -1, and 222 runs past the end and also gives -1.
    return it != std::end(pairs) && it->first == key ? it->second : -1;
}

}  // namespace

// For example, virtual key 13 gives scan code 28, while 160 gives -1 because left shift is listed
// as 16.
int VirtualKeyToScanCode(int virtualKey) { return Lookup(kVirtualToScan, virtualKey); }

int ScanCodeToVirtualKey(int scanCode) { return Lookup(kScanToVirtual, scanCode); }

}  // namespace Engine
