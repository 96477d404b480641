// AssetQueue: the list of assets to make, run on a pool of threads. Each asset is independent (it seeds its
// own random stream), so the files are the same whatever the thread count. A progress line is printed as
// each asset is done, and the time spent per group is summed for the closing report.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class AssetQueue {
public:
    // `make` writes the asset's files and returns false on failure.
    void Add(std::string group, std::string name, std::function<bool()> make);
    // Drops every asset whose name contains none of the texts.
    void Keep(const std::vector<std::string>& texts);
    // Runs every asset on `threads` threads; true when all succeeded.
    bool Run(int threads);
    // Seconds of work per group, summed over its assets (CPU time on the threads that made them).
    const std::map<std::string, double>& GroupSeconds() const { return groupSeconds_; }

private:
    struct Asset {
        std::string group;
        std::string name;
        std::function<bool()> make;
    };
    std::vector<Asset> assets_;
    std::map<std::string, double> groupSeconds_;
};
