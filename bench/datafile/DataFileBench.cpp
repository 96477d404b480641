// Reading and writing a data file of 1 MB of float arrays (256 records of 1024 floats) in each form, as the
// fish and scene loaders do with their vertex data. Bytes processed are the file's own bytes, so the rate
// is MB/s of file; the "floats" counter gives the values per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/DataTextFile.h"
#include "log/TraceLog.h"

namespace {

// 256 * 1024 = 262,144 floats, which at 4 bytes each are 1,048,576 bytes of values. The reader and
// the writer both take their record count and length from these two constants, so they stay in
// step.
constexpr int kRecords = 256;
constexpr int kValues = 1024;

// Each form has its own file name, so a text run and a binary run do not overwrite each other's
// file.
std::string BenchPath(bool text)
{
    return (std::filesystem::temp_directory_path() /
            (text ? "aq_bench_floats_text.dat" : "aq_bench_floats_bin.dat"))
        .string();
}

// The array is filled on the first call and shared by the later ones.
const std::vector<float>& Values()
{
    static const std::vector<float> values = [] {
        std::vector<float> v(static_cast<std::size_t>(kRecords) * kValues);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // The values run from -1000 in steps of 0.37 up to about 2689.64 and then start again.
            // As 9973 is not a multiple of 1024, records start at different values: record 0 at
            // -1000, record 1 at about -621.12.
            v[i] = static_cast<float>(i % 9973) * 0.37f - 1000.0f;
        }
        return v;
    }();
    return values;
}

void WriteFile(bool text)
{
    DataTextFile out;
    out.Open(BenchPath(text).c_str(), true, text);
    for (int r = 0; r < kRecords; ++r) {
        // Record r starts at float r * 1024; the last one, 255, starts at 261,120 and ends exactly
        // at the array's end.
        out.WriteFloat(Values().data() + static_cast<std::size_t>(r) * kValues, kValues);
    }
}

void Read(benchmark::State& state, bool text)
{
    SetLogsEnabled(false);
    // The file is written and measured before the loop, so only opening and reading it are timed.
    WriteFile(text);
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(BenchPath(text)));
    std::vector<float> dest(kValues);
    for (auto _ : state) {
        DataTextFile in;
        // Only the path is passed, for the binary and the text file alike.
        in.Open(BenchPath(text).c_str());
        for (int r = 0; r < kRecords; ++r) {
            // Every record lands in the same buffer, so after the loop it holds only the last one.
            in.ReadFloat(dest.data(), false, kValues);
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    // kIsRate divides the total by the measured time: at 10 ms an iteration, 262,144 floats give
    // about 26.2 million a second.
    state.counters["floats"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRecords * kValues, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

void Write(benchmark::State& state, bool text)
{
    SetLogsEnabled(false);
    for (auto _ : state) {
        WriteFile(text);
    }
    // Taken after the loop, which is what writes the file. Each iteration writes the same values,
    // so the last file's size serves for all of them.
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(BenchPath(text)));
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["floats"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRecords * kValues, benchmark::Counter::kIsRate);
}

void BM_ReadBinary(benchmark::State& state)
{
    Read(state, false);
}
void BM_ReadText(benchmark::State& state)
{
    Read(state, true);
}
void BM_WriteBinary(benchmark::State& state)
{
    Write(state, false);
}
void BM_WriteText(benchmark::State& state)
{
    Write(state, true);
}

} // namespace

BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
