#pragma once

// The four scheme operations as the floors measure them, written once for both floors. `Sized` gives
// the floor's store populated with a number of schemes (`storeOfSize<Sized>(size).store()`), whose `save`, `load`,
// `remove` and `names` do the logical work of SaveSetting, GetSetting, DeleteSetting and LoadSettings.

#include "schemedata.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace OrdwenBench {

template<class Sized> struct FloorBenchmarks
{
    static void SaveSetting(benchmark::State &state, int size)
    {
        auto &store = storeOfSize<Sized>(size).store();
        const int number = size / 2 + 1;
        SchemeData s = makeScheme(schemeName(number), number);
        for (auto _ : state) {
            store.save(s, 0);
            ++s.colors[0]; // a real edit each time
        }
    }

    static void GetSetting(benchmark::State &state, int size)
    {
        auto &store = storeOfSize<Sized>(size).store();
        const int number = size / 2 + 1;
        const std::string name = schemeName(number);
        SchemeData out;
        for (auto _ : state) {
            if (!store.load(name, out)) {
                state.SkipWithError("stored scheme not found");
                break;
            }
            benchmark::DoNotOptimize(out);
        }
        if (out.name != name || out.captions != makeScheme(name, number).captions)
            state.SkipWithError("the scheme read back differs from the one stored");
    }

    static void DeleteSetting(benchmark::State &state, int size)
    {
        auto &store = storeOfSize<Sized>(size).store();
        const SchemeData extra = makeScheme(extraSchemeName(), 0);
        for (auto _ : state) {
            state.PauseTiming();
            store.save(extra, 0);
            state.ResumeTiming();
            store.remove(extra.name);
        }
    }

    static void LoadSettings(benchmark::State &state, int size)
    {
        auto &store = storeOfSize<Sized>(size).store();
        for (auto _ : state) {
            std::vector<std::string> names = store.names();
            if (names.size() != size_t(size)) {
                state.SkipWithError("wrong number of names");
                break;
            }
            benchmark::DoNotOptimize(names);
        }
    }

    /// Registers the four operations for every store size, grouped by size so that each size's store is
    /// populated once, and runs them; a failure of the floor's store ends the program with status 1.
    static int run(int argc, char **argv, const char *program)
    {
        for (int size : StoreSizes) {
            for (auto [name, fn] : {std::pair {"SaveSetting", &SaveSetting}, std::pair {"GetSetting", &GetSetting},
                     std::pair {"DeleteSetting", &DeleteSetting}, std::pair {"LoadSettings", &LoadSettings}}) {
                std::string full = name;
                full += '/';
                full += std::to_string(size);
                benchmark::RegisterBenchmark(full.c_str(), fn, size)->UseRealTime()->Unit(benchmark::kMicrosecond);
            }
        }
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        try {
            benchmark::RunSpecifiedBenchmarks();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", program, e.what());
            return 1;
        }
        benchmark::Shutdown();
        return 0;
    }
};

} // namespace OrdwenBench
