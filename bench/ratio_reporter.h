// A console reporter that also prints, after the run, each benchmark's time as a
// ratio to the baseline it names: "BM_X/..." is compared with "BM_XBaseline/...".
#ifndef FLOOD_BENCH_RATIO_REPORTER_H
#define FLOOD_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each pair is (measured prefix, baseline prefix); the rest of the name must match.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, seconds] : seconds_)
            for (const auto& [measured, baseline] : pairs_) {
                if (name.rfind(measured + "/", 0) != 0)
                    continue;
                const std::string rest = name.substr(measured.size());
                const auto base = seconds_.find(baseline + rest);
                if (base != seconds_.end() && base->second > 0)
                    std::printf("ratio %s : %s%s = %.2f\n", name.c_str(), baseline.c_str(), rest.c_str(),
                                seconds / base->second);
            }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> seconds_;
};

#endif
