// Decode + encode of one image, beside copying its bytes twice, in one run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "weapons_dat.h"

namespace {

unsigned char source[kImageSize] = {kHeaderTag, 0, kWeaponCount, 0};
unsigned char target[kImageSize];

void CopyTwice(benchmark::State& state) {
    unsigned char middle[kImageSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        std::memcpy(middle, source, kImageSize);
        benchmark::ClobberMemory();
        std::memcpy(target, middle, kImageSize);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyTwice);

void DecodeEncode(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        DecodeWeapons(source);
        benchmark::ClobberMemory();
        EncodeWeapons(target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DecodeEncode);

}  // namespace
