// Measures convertlist on generated update lists against the floor: what
// any conversion of the same list must do, read the file into a fresh
// buffer with one read and write an output-sized buffer once. Ends with a
// table of conversion time / floor time for each list (on the calling
// thread, as the plug-in converts), the 64 MiB / 8 MiB time of each kind
// of list, and the peak memory of one conversion over the list's size: 1
// where the text is written over the list, 1 + the bound's share where it
// outgrows the list; and the check of each list (findproblemsinfile, as
// `headline --check` runs it) against its conversion.
//
// The lists are written into a temporary folder, removed at the end.
// Options are Google Benchmark's; by default every benchmark runs five
// times in random order and the medians are compared.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "findproblems.h"
#include "convertlist.h"
#include "generatedlists.h"

namespace {

namespace fs = std::filesystem;
using headline::bench::listshape;

struct input {
    listshape shape;
    std::string path;
    std::size_t outputlength = 0;
    // Growth of the process while one conversion runs, in bytes.
    long peakresident = 0;
    long peakreserved = 0;
};

// convertlist on the calling thread, as the plug-in runs it.
void convert(benchmark::State& state, const input* in) {
    const auto lead = headline::leadbytes932();
    for (auto _ : state) {
        auto text = headline::convertlist(*headline::maketext(in->path.data(), in->path.size()), lead,
                                          headline::newallocator, headline::stdlistfileops, headline::listpiece);
        if (!text || text->length != in->outputlength) {
            state.SkipWithError("the conversion failed or its length changed");
            break;
        }
        benchmark::DoNotOptimize(text->data.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in->shape.size));
}

// Counts findings without showing any, as `headline --check` does past its
// cap on a list with a finding on every line.
class countonly : public headline::findingsink {
public:
    void addfinding(const headline::finding&) override {}
};

// The check of the same list under the same lead bytes (code page 932).
void check(benchmark::State& state, const input* in) {
    const headline::checkcodepage page(932, headline::leadbytes932());
    for (auto _ : state) {
        countonly report;
        const auto counts = headline::findproblemsinfile(in->path, page, 0, report);
        if (!counts) {
            state.SkipWithError("the check failed");
            break;
        }
        benchmark::DoNotOptimize(counts->findings);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in->shape.size));
}

// One read of the whole file into a fresh buffer, then one write of a fresh
// buffer as long as the conversion's output.
void floor(benchmark::State& state, const input* in) {
    for (auto _ : state) {
        std::FILE* file = std::fopen(in->path.c_str(), "rb");
        struct stat st {};
        if (file == nullptr || fstat(fileno(file), &st) != 0) {
            state.SkipWithError("cannot open the list");
            if (file != nullptr) std::fclose(file);
            break;
        }
        const auto size = static_cast<std::size_t>(st.st_size);
        auto list = std::make_unique_for_overwrite<char[]>(size + 2);
        const std::size_t got = std::fread(list.get(), 1, size, file);
        std::fclose(file);
        auto text = std::make_unique_for_overwrite<char[]>(in->outputlength + 1);
        std::memset(text.get(), ' ', in->outputlength + 1);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(list.get());
        benchmark::DoNotOptimize(text.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in->shape.size));
}

// A field of /proc/self/status in bytes (its value is in kB).
long statusbytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == field) {
            long kb = 0;
            status >> kb;
            return kb * 1024;
        }
    return 0;
}

// Runs one conversion in a child process and measures how far its resident
// memory and its address space grow above where they stood before.
bool measurememory(input& in) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long resident = statusbytes("VmRSS:");
        const long reserved = statusbytes("VmSize:");
        const auto text = headline::convertlist(*headline::maketext(in.path.data(), in.path.size()),
                                                headline::leadbytes932());
        const long growth[2] = {statusbytes("VmHWM:") - resident, statusbytes("VmPeak:") - reserved};
        const bool ok = text && write(fds[1], growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    long growth[2] = {0, 0};
    const bool got = child > 0 && read(fds[0], growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    in.peakresident = growth[0];
    in.peakreserved = growth[1];
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Console output as usual; keeps the median real time of every benchmark.
class keepmedians : public benchmark::ConsoleReporter {
public:
    keepmedians() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;  // in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

double mibpersecond(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / (1 << 20); }

void printsummary(const std::vector<input>& inputs, const std::map<std::string, double>& seconds) {
    const auto time = [&](const std::string& what, const std::string& name) {
        const auto found = seconds.find(what + "/" + name);
        return found != seconds.end() ? found->second : 0.0;
    };
    std::printf("\n%-16s %12s %12s %10s %10s %12s %12s\n", "list", "convert MiB/s", "floor MiB/s", "convert/",
                "output/", "resident/", "reserved/");
    std::printf("%-16s %12s %12s %10s %10s %12s %12s\n", "", "", "", "floor", "input", "input", "input");
    for (const input& in : inputs) {
        const double c = time("convert", in.shape.name);
        const double f = time("floor", in.shape.name);
        if (c <= 0 || f <= 0) continue;
        const double budget = static_cast<double>(in.shape.size);
        std::printf("%-16s %12.0f %12.0f %10.2f %10.2f %12.2f %12.2f\n", in.shape.name.c_str(),
                    mibpersecond(in.shape.size, c), mibpersecond(in.shape.size, f), c / f,
                    static_cast<double>(in.outputlength) / static_cast<double>(in.shape.size),
                    static_cast<double>(in.peakresident) / budget, static_cast<double>(in.peakreserved) / budget);
    }
    std::printf("\n%-16s %14s\n", "list", "check/convert");
    for (const input& in : inputs) {
        const double c = time("convert", in.shape.name);
        const double k = time("check", in.shape.name);
        if (c > 0 && k > 0) std::printf("%-16s %14.2f\n", in.shape.name.c_str(), k / c);
    }
    std::printf("\n%-16s %14s %14s\n", "64M / 8M time", "convert", "floor");
    for (const char* kind : {"realistic", "blank", "longfields"}) {
        const std::string big = std::string(kind) + "-64M";
        const std::string small = std::string(kind) + "-8M";
        if (time("convert", big) <= 0 || time("convert", small) <= 0) continue;
        std::printf("%-16s %14.2f %14.2f\n", kind, time("convert", big) / time("convert", small),
                    time("floor", big) / time("floor", small));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Every large buffer comes fresh from the system, as in a host that
    // converts once; otherwise the allocator would keep small lists' buffers
    // warm between iterations and large ones not.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);

    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error) / ("headline-bench-" + std::to_string(getpid()));
    if (!fs::create_directories(folder, error)) {
        std::fprintf(stderr, "measureconversion: cannot create %s\n", folder.c_str());
        return 1;
    }
    std::vector<input> inputs;
    for (const listshape& shape : headline::bench::benchlists()) inputs.push_back({shape, (folder / shape.name).string()});
    bool ok = true;
    for (input& in : inputs) {
        const auto text = headline::bench::writelist(in.shape, in.path)
                              ? headline::convertlist(*headline::maketext(in.path.data(), in.path.size()),
                                                      headline::leadbytes932())
                              : std::nullopt;
        if (!text || !measurememory(in)) {
            std::fprintf(stderr, "measureconversion: cannot make or convert %s\n", in.shape.name.c_str());
            ok = false;
            break;
        }
        in.outputlength = text->length;
    }
    if (ok) {
        for (const input& in : inputs) {
            benchmark::RegisterBenchmark(("convert/" + in.shape.name).c_str(), convert, &in)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("floor/" + in.shape.name).c_str(), floor, &in)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("check/" + in.shape.name).c_str(), check, &in)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        keepmedians reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printsummary(inputs, reporter.seconds);
    }
    fs::remove_all(folder, error);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
