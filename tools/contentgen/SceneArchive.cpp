/*
 * Collects the regular files directly inside a folder, sorts them, and writes each through minizip
 * as one entry under the folder's name. Each file is read whole into memory first. Once the
 * archive is open, failures are gathered in a flag instead of returning early, so the handle still
 * gets closed.
 */
#include "SceneArchive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <zip.h>

namespace {

zip_fileinfo FixedDate()
{
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2024;
    // Months count from 0, so this is January.
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    // Zero makes minizip take the date from tmz_date.
    info.dosDate = 0;
    return info;
}

bool AddEntry(zipFile zip, const std::string& name, const std::vector<char>& data, bool folder)
{
    const zip_fileinfo info = FixedDate();
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION) != ZIP_OK) {
        return false;
    }
    bool ok = true;
    if (!data.empty()) {
        ok = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
    }
    // Close comes first in the test so the entry is finished even when the write failed.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

bool WriteSceneArchive(const std::string& folder, const std::string& archivePath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Checked before zipOpen64, so an unreadable or empty folder creates no archive.
    if (error || files.empty()) {
        return false;
    }
    // Directory iteration order is unspecified.
    std::sort(files.begin(), files.end());
    const std::string base = fs::path(folder).filename().string();
    zipFile zip = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = AddEntry(zip, base + "/", {}, true);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After one failure the short circuit adds no more entries.
        ok = ok && !in.bad() && AddEntry(zip, base + "/" + file.filename().string(), data, false);
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
