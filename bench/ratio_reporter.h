// A console reporter that also prints, after the run, each benchmark's time as a
// ratio to the baseline it names: "BM_X/..." is compared with "BM_XBaseline/...". A
// benchmark's time is the median of its repetitions' times per iteration, so that a
// repetition that the machine held up does not move it.
#ifndef FLOOD_BENCH_RATIO_REPORTER_H
#define FLOOD_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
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
                times_[run.benchmark_name()].push_back(run.real_accumulated_time /
                                                       static_cast<double>(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> seconds;
        for (auto& [name, times] : times_) {
            std::sort(times.begin(), times.end());
            seconds[name] = times[times.size() / 2];
        }
        for (const auto& [name, time] : seconds)
            for (const auto& [measured, baseline] : pairs_) {
                if (name.rfind(measured + "/", 0) != 0)
                    continue;
                const std::string rest = name.substr(measured.size());
                const auto base = seconds.find(baseline + rest);
                if (base != seconds.end() && base->second > 0)
                    std::printf("ratio %s : %s%s = %.2f\n", name.c_str(), baseline.c_str(), rest.c_str(),
                                time / base->second);
            }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, std::vector<double>> times_;
};

#endif
