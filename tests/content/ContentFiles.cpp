/*
 * Reads content files back for the tests: pictures as RGBA bytes, WAV files as 16-bit samples, and
 * the fish kinds and scenes listed in config.cfg. Input that cannot be opened or decoded gives an
 * empty result instead of a test failure, so callers must check for that. The two config.cfg
 * readers walk its records from the start in their fixed order. Linking this code in also
 * registers a test environment that sends the loaders' traces to a temporary folder. The stb_image
 * code is compiled here with static linkage.
 */
#include "ContentFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "datafile/DataTextFile.h"
#include "log/TraceLog.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// The loaders trace into the current directory unless told otherwise, and the content tests make the
// generator's folder current, which must hold exactly what the generator made: their traces go to a folder of
// the test process's own.
class TraceFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(folder_);
        SetLogFolder(folder_.string());
    }
    void TearDown() override
    {
        // The error_code overload does not throw for file system errors, so a folder that cannot
        // be removed does not disturb the test run.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("aq_content_traces_" + std::to_string(::getpid()));
};

// Initialising this variable registers the environment before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_traceFolder =
    ::testing::AddGlobalTestEnvironment(new TraceFolder);

} // namespace

std::string ContentPath(const std::string& relative)
{
    return std::string(AQ_CONTENT_DIR) + "/" + relative;
}

Picture ReadPicture(const std::string& path)
{
    Picture p;
    int n = 0;
    // The last argument asks for four channels whatever the file holds; n receives the file's own
    // channel count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &n, 4);
    // A new Picture is returned because p may already hold a size from a decode that failed later.
    if (data == nullptr) {
        return Picture{};
    }
    // Widening before multiplying keeps large pictures from overflowing int; a 2 by 3 picture
    // gives 24 bytes.
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    stbi_image_free(data);
    return p;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    // The top byte is widened first, since shifting 128 or more by 24 would not fit a signed int.
    // The bytes 78 56 34 12 give 0x12345678.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

Sound ReadWav(const std::string& path)
{
    Sound s;
    const std::vector<std::uint8_t> b = ReadBytes(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return s;
    }
    std::size_t at = 12;
    bool haveFormat = false;
    // Walks the chunks, each a four-byte name, a four-byte size and a body. A chunk that claims
    // more bytes than the file has left makes the whole result empty.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = Le32(&b[at + 4]);
        const std::uint8_t* body = &b[at + 8];
        if (at + 8 + size > b.size()) {
            return Sound{};
        }
        // Format 1 is plain PCM. With another format haveFormat stays false, so the data chunk is
        // passed over and the result is empty.
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16 && Le16(body) == 1) {
            s.channels = Le16(body + 2);
            s.rate = static_cast<int>(Le32(body + 4));
            s.bits = Le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0 && haveFormat) {
            s.samples.resize(size / 2);
            std::memcpy(s.samples.data(), body, s.samples.size() * 2);
            return s;
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return Sound{};
}

std::vector<std::string> ConfiguredFishKinds()
{
    DataTextFile f;
    std::vector<std::string> kinds;
    if (f.Open(ContentPath("config.cfg").c_str()) != 0) {
        return kinds;
    }
    float value = 0.0f;
    float palette[24];
    int number = 0;
    // Nothing is looked up by name, so these five reads exist only to move past the records before
    // the fish count.
    f.ReadFloat(&value, false, 1);
    f.ReadFloat(&value, false, 1);
    f.ReadFloat(palette, false, 24);
    f.ReadInt(&number, false, 1);
    f.ReadInt(&number, false, 1);
    int count = 0;
    f.ReadInt(&count, false, 1);
    // The type check ends the loop early, so a count larger than the file's contents does not run
    // to its end.
    for (int i = 0; i < count && f.LastType() != -1; ++i) {
        char name[256] = {};
        f.SkipTag();
        f.ReadString(name);
        f.ReadFloat(&value, false, 1);
        f.ReadInt(&number, false, 1);
        f.SkipTag();
        kinds.emplace_back(name);
    }
    return kinds;
}

std::vector<std::string> ConfiguredScenes()
{
    // The records before the scene list: version, colour period, palette, scene index, bubble count, and
    // the fish kinds (a count and that many blocks of four records).
    DataTextFile f;
    std::vector<std::string> scenes;
    if (f.Open(ContentPath("config.cfg").c_str()) != 0) {
        return scenes;
    }
    float value = 0.0f;
    float palette[24];
    int number = 0;
    f.ReadFloat(&value, false, 1);
    f.ReadFloat(&value, false, 1);
    f.ReadFloat(palette, false, 24);
    f.ReadInt(&number, false, 1);
    f.ReadInt(&number, false, 1);
    int kinds = 0;
    f.ReadInt(&kinds, false, 1);
    for (int i = 0; i < kinds; ++i) {
        char name[256];
        f.SkipTag();
        f.ReadString(name);
        f.ReadFloat(&value, false, 1);
        f.ReadInt(&number, false, 1);
        f.SkipTag();
    }
    int count = 0;
    // This count is found only if the loop above consumed every fish block exactly; a change to
    // the block's layout must be made in both functions.
    f.ReadInt(&count, false, 1);
    for (int i = 0; i < count && f.LastType() != -1; ++i) {
        char name[256] = {};
        f.SkipTag();
        f.ReadString(name);
        f.SkipTag();
        scenes.emplace_back(name);
    }
    return scenes;
}
