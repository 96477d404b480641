/*
 * Builds queued assets on several threads and reports the cost of each. Assets are added and
 * perhaps filtered first; Run then lets its workers claim them by a shared counter until none are
 * left. The list must not change during Run, and the make functions run side by side, so state
 * they share needs its own protection.
 */
#include "AssetQueue.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include <time.h>

namespace {

// CPU time of the calling thread: what one asset costs, whatever else shares the processors.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

void AssetQueue::Add(std::string group, std::string name, std::function<bool()> make)
{
    assets_.push_back(Asset{std::move(group), std::move(name), std::move(make)});
}

void AssetQueue::Keep(const std::vector<std::string>& texts)
{
    // An asset stays if its name contains at least one of the texts, so an empty list of texts
    // removes them all.
    std::erase_if(assets_, [&](const Asset& asset) {
        return std::none_of(texts.begin(), texts.end(),
                            [&](const std::string& t) { return asset.name.find(t) != std::string::npos; });
    });
}

bool AssetQueue::Run(int threads)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex lock;
    std::size_t done = 0;
    auto work = [&]() {
        for (;;) {
            // Each index is handed out once, so no two workers make the same asset.
            const std::size_t i = next.fetch_add(1);
            if (i >= assets_.size()) {
                return;
            }
            const Asset& asset = assets_[i];
            const double start = ThreadSeconds();
            const bool made = asset.make();
            const double seconds = ThreadSeconds() - start;
            // Taken only after the asset is made; it guards the count, the group times and the
            // output.
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            groupSeconds_[asset.group] += seconds;
            std::printf("[%3zu/%zu] %-10s %-44s %6.2f s%s\n", done, assets_.size(), asset.group.c_str(),
                        asset.name.c_str(), seconds, made ? "" : "  FAILED");
            std::fflush(stdout);
            if (!made) {
                // A failure is remembered, but the remaining assets are still made.
                ok = false;
            }
        }
    };
    const int count = std::max(1, threads);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: four threads start three, and zero or less
    // still leaves one.
    for (int t = 1; t < count; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    return ok;
}
