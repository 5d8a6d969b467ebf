// Costs of the engine string operations that run every frame: copies (a counter increment), appends that regrow
// through the pools, and formatting.

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/String.h"

using Engine::CString;

// The copy is destroyed at the end of each pass, so the time covers taking and releasing a share.
// The source outlives the loop, so its buffer is never freed inside it.
static void BM_StringCopy(benchmark::State& state)
{
    CString source("place/chapter3/location12.place");
    for (auto _ : state) {
        CString copy(source);
        // Handing the pointer to DoNotOptimize keeps the compiler from removing a copy that
        // nothing else reads.
        benchmark::DoNotOptimize(copy.CStr());
    }
}
BENCHMARK(BM_StringCopy);

static void BM_StringFromCStr(benchmark::State& state)
{
    for (auto _ : state) {
        CString s("spr/chapter3/items.spr");
        benchmark::DoNotOptimize(s.CStr());
    }
}
BENCHMARK(BM_StringFromCStr);

static void BM_StringAppend(benchmark::State& state)
{
    const int64_t pieces = state.range(0);
    for (auto _ : state) {
        // A fresh string each pass makes the growth from empty part of every measurement; 256
        // pieces of five characters end at 1,280.
        CString s;
        for (int64_t i = 0; i < pieces; ++i) {
            s.AppendCStr("word ");
        }
        benchmark::DoNotOptimize(s.CStr());
    }
    // Counts single appends, so the per-item rates of the three piece counts can be compared.
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_StringAppend)->Arg(4)->Arg(16)->Arg(256);

static void BM_StringFormat(benchmark::State& state)
{
    int chapter = 0;
    for (auto _ : state) {
        // The masks keep the numbers in 0 to 7 and 0 to 31 while the arguments still vary: pass 40
        // gives chapter0 and location8. The text stays 30 or 31 characters long.
        CString s = CString::Format("place/chapter%i/location%i.place", chapter & 7, chapter & 31);
        benchmark::DoNotOptimize(s.CStr());
        ++chapter;
    }
}
BENCHMARK(BM_StringFormat);

static void BM_StringFormatLong(benchmark::State& state)
{
    std::string text(200, 'x');
    for (auto _ : state) {
        CString s = CString::Format("%s", text.c_str());
        benchmark::DoNotOptimize(s.CStr());
    }
}
BENCHMARK(BM_StringFormatLong);

static void BM_StringCopyContended(benchmark::State& state)
{
    // Static, so all threads copy the same object and meet on its one counter; a local would give
    // each thread its own.
    static CString shared("shared between threads");
    for (auto _ : state) {
        CString copy(shared);
        // Each thread also builds and releases a string of its own, so the result mixes both
        // costs.
        CString own = CString::Format("%d", 12345);
        benchmark::DoNotOptimize(copy.CStr());
        benchmark::DoNotOptimize(own.CStr());
    }
}
BENCHMARK(BM_StringCopyContended)->Threads(1)->Threads(4);

// Pairs with std::string --------------------------------------------------------------------------------------------
// Texts of 8, 64 and 1,024 bytes. A copy of an engine string shares its buffer; std::string copies the bytes (beyond
// its small-string size).

static std::string Text(int64_t bytes)
{
    std::string text;
    // The alphabet repeats, so 64 bytes end in 'l' (63 % 26 = 11). No zero byte occurs, so the
    // text keeps its full length when passed as a C string.
    for (int64_t i = 0; i < bytes; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

static void StringCopy_Engine(benchmark::State& state)
{
    const CString source(Text(state.range(0)).c_str());
    for (auto _ : state) {
        CString copy(source);
        benchmark::DoNotOptimize(copy.CStr());
    }
}
BENCHMARK(StringCopy_Engine)->Arg(8)->Arg(64)->Arg(1024);

static void StringCopy_Reference(benchmark::State& state)
{
    const std::string source = Text(state.range(0));
    for (auto _ : state) {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(StringCopy_Reference)->Arg(8)->Arg(64)->Arg(1024);

// Eight appends of the text to a string that starts empty.
static void StringAppend_Engine(benchmark::State& state)
{
    const std::string text = Text(state.range(0));
    const int32_t length = static_cast<int32_t>(text.size());
    for (auto _ : state) {
        CString s;
        for (int i = 0; i < 8; ++i)
            s.AppendBuffer(text.data(), length);
        benchmark::DoNotOptimize(s.CStr());
    }
}
BENCHMARK(StringAppend_Engine)->Arg(8)->Arg(64)->Arg(1024);

static void StringAppend_Reference(benchmark::State& state)
{
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        // No reserve here, so regrowth is timed as it is on the engine's side.
        std::string s;
        for (int i = 0; i < 8; ++i)
            s.append(text.data(), text.size());
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(StringAppend_Reference)->Arg(8)->Arg(64)->Arg(1024);
