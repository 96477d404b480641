// Installing a fish kind whose archive holds N small files in its one folder, through the whole flow the
// settings dialog runs (unpacking into the hidden folder, moving it into place, config.cfg saved), into a
// fresh program folder each time. The file layer finds names without regard to case, so every name written
// was once looked for in its folder: the time per entry must not grow with the folder.
#include "config/Configuration.h"
#include "platform/Files.h"
#include "platform/fakedialog/FakeDialogs.h"
#include "ui/InstallContent.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path WriteArchive(const fs::path& folder, int entries)
{
    const fs::path path = folder / ("Many" + std::to_string(entries) + ".fish");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    const std::string top = "Many" + std::to_string(entries) + "/";
    zipOpenNewFileInZip(zip, top.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    zipCloseFileInZip(zip);
    for (int i = 0; i < entries; ++i) {
        const std::string name = top + "part" + std::to_string(i) + ".bin";
        const std::string data = "entry " + std::to_string(i);
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}

void BM_InstallOneFolder(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const fs::path root = fs::temp_directory_path() / ("aq_archive_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    const fs::path archive = WriteArchive(root, entries);
    InstallDialogBackend(std::make_unique<FakeDialogBackend>());
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path program = root / "program";
        fs::remove_all(program);
        fs::create_directories(program / "data" / "fish");
        SetProgramFolder(program.string());
        SetCurrentDirectory(program.c_str());
        ClearPathCache();
        Configuration config;
        state.ResumeTiming();
        if (!InstallArchive(ContentKind::Fish, archive.string(), config)) {
            state.SkipWithError("not installed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
}
BENCHMARK(BM_InstallOneFolder)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
