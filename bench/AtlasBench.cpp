// Packing sprite parts onto texture pages: the engine's maximal-rectangles packer against stb_rect_pack's skyline
// packer, on the same 1,000 rectangles of mixed sizes and pages of the same size. Besides the time, each reports the
// density it reached (item area over the area of the pages it opened), which bench/run.sh compares.

#include "engine/graphics/sprites/RectPacker.h"

#include <benchmark/benchmark.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPage = 1024;
constexpr int kItems = 1000;

struct SSize {
    int width;
    int height;
};

// Mostly small parts, some long thin ones and a few large ones, as sprite frames cut into parts come out.
const std::vector<SSize>& Items()
{
    static const std::vector<SSize> items = [] {
        std::vector<SSize> sizes;
        uint32_t state = 12345;
        const auto next = [&state](int lo, int hi) {
            state = state * 1664525u + 1013904223u;
            return lo + static_cast<int>((state >> 8) % static_cast<uint32_t>(hi - lo + 1));
        };
        for (int i = 0; i < kItems; ++i) {
            switch (i % 10) {
            case 0: sizes.push_back({next(100, 300), next(100, 300)}); break;
            case 1: sizes.push_back({next(8, 24), next(64, 200)}); break;
            case 2: sizes.push_back({next(64, 200), next(8, 24)}); break;
            default: sizes.push_back({next(8, 96), next(8, 96)}); break;
            }
        }
        return sizes;
    }();
    return items;
}

double ItemArea()
{
    double area = 0;
    for (const SSize& s : Items())
        area += double{1} * s.width * s.height;
    return area;
}

void ReportDensity(benchmark::State& state, int pages)
{
    state.counters["pages"] = pages;
    state.counters["density"] = ItemArea() / (double{1} * pages * kPage * kPage);
}

void AtlasPack_Engine(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        Engine::Graphics::CRectPacker packer;
        packer.SetPageSize(kPage, kPage);
        for (const SSize& s : Items())
            packer.AddItem(s.width, s.height, false);
        packer.Pack();
        pages = 0;
        for (const Engine::Graphics::CPackedRect& r : packer.GetResults())
            pages = std::max(pages, r.page + 1);
        benchmark::DoNotOptimize(pages);
    }
    ReportDensity(state, pages);
}
BENCHMARK(AtlasPack_Engine)->Unit(benchmark::kMillisecond);

// stb_rect_pack fills one page at a time; what it leaves goes on to a fresh page.
void AtlasPack_Reference(benchmark::State& state)
{
    int pages = 0;
    std::vector<stbrp_node> nodes(kPage);
    for (auto _ : state) {
        std::vector<stbrp_rect> left;
        int id = 0;
        for (const SSize& s : Items())
            left.push_back(stbrp_rect{id++, s.width, s.height, 0, 0, 0});
        pages = 0;
        while (!left.empty()) {
            stbrp_context context;
            stbrp_init_target(&context, kPage, kPage, nodes.data(), static_cast<int>(nodes.size()));
            stbrp_pack_rects(&context, left.data(), static_cast<int>(left.size()));
            ++pages;
            std::erase_if(left, [](const stbrp_rect& r) { return r.was_packed != 0; });
            if (pages > kItems)
                std::abort();
        }
        benchmark::DoNotOptimize(pages);
    }
    ReportDensity(state, pages);
}
BENCHMARK(AtlasPack_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
