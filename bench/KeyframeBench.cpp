// Keyframe animation: 10,000 animated float properties, each a linear key table of 100 keys, evaluated at 600 frame
// times (10 s at 60 frames a second, a little past the last keys). The engine's side asks each controller for its
// value the way an animated object does (CController::GetValue into a boxed value); the reference keeps the same
// keys in plain arrays and finds each segment with std::upper_bound on the key times, then interpolates linearly.

#include "engine/reflection/Holders.h"
#include "engine/scene/FloatControllers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Engine::CRefPtr;
using namespace Engine::Scene;

constexpr int kProperties = 10000;
constexpr int kKeys = 100;
constexpr int kFrames = 600;

struct SProperty {
    std::vector<double> times;
    std::vector<float> values;
};

// Keys about 0.1 s apart, each property with its own spacing and values.
const std::vector<SProperty>& Properties()
{
    static const std::vector<SProperty> properties = [] {
        std::vector<SProperty> out(kProperties);
        uint32_t state = 68;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
        };
        for (SProperty& property : out) {
            double dTime = next() * 0.1;
            for (int k = 0; k < kKeys; ++k) {
                property.times.push_back(dTime);
                property.values.push_back(static_cast<float>(next() * 200.0 - 100.0));
                dTime += 0.05 + next() * 0.1;
            }
        }
        return out;
    }();
    return properties;
}

double FrameTime(int nFrame) { return nFrame / 60.0; }

std::vector<CRefPtr<CLinearFloatCtrl>> MakeControllers()
{
    std::vector<CRefPtr<CLinearFloatCtrl>> controllers;
    for (const SProperty& property : Properties()) {
        CRefPtr<CLinearFloatCtrl> controller(new CLinearFloatCtrl(CCreationParams{}));
        controller->RemoveKeys(0);
        for (int k = 0; k < kKeys; ++k) {
            CFloatKey key;
            key.dTime = property.times[static_cast<size_t>(k)];
            key.fValue = property.values[static_cast<size_t>(k)];
            controller->AddKeyRecord(key);
        }
        controllers.push_back(controller);
    }
    return controllers;
}

// The plain way: the segment by binary search, the value by the same single-precision interpolation.
float PlainValue(const SProperty& property, double dTime)
{
    const std::vector<double>& times = property.times;
    if (dTime <= times.front())
        return property.values.front();
    if (dTime >= times.back())
        return property.values.back();
    const size_t nNext = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), dTime) - times.begin());
    const float u = static_cast<float>((dTime - times[nNext - 1]) / (times[nNext] - times[nNext - 1]));
    return property.values[nNext - 1] + u * (property.values[nNext] - property.values[nNext - 1]);
}

float EngineValue(CLinearFloatCtrl& controller, double dTime)
{
    Engine::Reflection::CValue out;
    controller.GetValue(dTime, out);
    return Engine::Reflection::Unbox<float>(out);
}

void Keyframes_Engine(benchmark::State& state)
{
    const std::vector<CRefPtr<CLinearFloatCtrl>> controllers = MakeControllers();
    // Both sides must compute the same values, or the pair compares different work.
    for (int f = 0; f < kFrames; f += 7)
        for (size_t p = 0; p < controllers.size(); p += 13)
            if (EngineValue(*controllers[p], FrameTime(f)) != PlainValue(Properties()[p], FrameTime(f))) {
                state.SkipWithError("the controllers and the plain loop give different values");
                return;
            }
    for (auto _ : state) {
        float fSum = 0.0f;
        for (int f = 0; f < kFrames; ++f) {
            const double dTime = FrameTime(f);
            for (const CRefPtr<CLinearFloatCtrl>& controller : controllers)
                fSum += EngineValue(*controller, dTime);
        }
        benchmark::DoNotOptimize(fSum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kProperties);
}
BENCHMARK(Keyframes_Engine)->Unit(benchmark::kMillisecond);

void Keyframes_Reference(benchmark::State& state)
{
    const std::vector<SProperty>& properties = Properties();
    for (auto _ : state) {
        float fSum = 0.0f;
        for (int f = 0; f < kFrames; ++f) {
            const double dTime = FrameTime(f);
            for (const SProperty& property : properties)
                fSum += PlainValue(property, dTime);
        }
        benchmark::DoNotOptimize(fSum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kProperties);
}
BENCHMARK(Keyframes_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
