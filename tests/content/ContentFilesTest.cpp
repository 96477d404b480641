// The generated files that need no graphics device: caustic frames, ambient sounds, settings files, the
// example archive, and the reproducibility of the generator.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <unzip.h>

#include "ContentFiles.h"
#include "datafile/DataTextFile.h"
#include "log/TraceLog.h"

namespace {

// Reads the generator's output back from its folder and checks it without a graphics device:
// caustic frames and interface images as RGBA, sounds as samples, settings files record by record,
// and example archives through minizip. The settings tests pull records through RecordReader
// strictly in sequence, so the order of statements in a test is the order of records in the file.
// The last two tests start the generator itself through the shell, writing into scratch folders
// named after the process id. One compares newly made files with the existing output byte for
// byte, the other checks exit codes and what is left in the working folder.
std::string CausticPath(int i)
{
    // The frame number is padded to two digits, so frame 7 becomes data/ss/caust07.tga; that is 19
    // characters and a terminator in the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "data/ss/caust%02d.tga", i);
    return ContentPath(name);
}

// Mean absolute difference of the light (alpha) between two pictures of the same size.
double MeanDifference(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    // Index 3 is the alpha byte of the first pixel and the step of 4 stays on alpha. The loop is
    // bounded by a's size, so b must hold at least as many pixels.
    for (std::size_t i = 3; i < a.rgba.size(); i += 4) {
        sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    }
    // Dividing by 4 turns bytes into pixels. Two empty pictures would give 0.0 / 0.0, which is
    // NaN, so callers assert beforehand that the pictures were read.
    return sum / static_cast<double>(a.rgba.size() / 4);
}

// Logging is off while a test of this fixture runs. TearDown also runs after a failed assertion,
// so a failing test does not leave logging off for the tests that follow in the same process.
class ContentFilesTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogsEnabled(false); }
    void TearDown() override { SetLogsEnabled(true); }
};

TEST_F(ContentFilesTest, CausticFramesTileSeamlessly)
{
    for (int f = 0; f < 32; ++f) {
        const Picture p = ReadPicture(CausticPath(f));
        // The size is asserted before the pixels are touched, because the steps below index a
        // fixed 256 by 256 grid; an unreadable picture has width 0 and ends the test here.
        ASSERT_EQ(p.width, 256) << f;
        ASSERT_EQ(p.height, 256) << f;
        // Across the wrap the light changes no more than between the most different neighbouring columns
        // (or rows) inside the frame; a seam would stand far out.
        auto columnStep = [&](int a, int b) {
            double sum = 0.0;
            for (int y = 0; y < 256; ++y) {
                // The bytes are promoted to int before the subtraction, so 10 - 250 gives -240 and
                // counts as 240 instead of wrapping around.
                sum += std::abs(p.At(a, y)[3] - p.At(b, y)[3]);
            }
            return sum / 256.0;
        };
        auto rowStep = [&](int a, int b) {
            double sum = 0.0;
            for (int x = 0; x < 256; ++x) {
                sum += std::abs(p.At(x, a)[3] - p.At(x, b)[3]);
            }
            return sum / 256.0;
        };
        double columns = 0.0, rows = 0.0;
        // The 255 pairs run from 0-1 to 254-255. The wrap pair 255-0 stays out of the maximum,
        // since it is the one judged against it.
        for (int i = 0; i + 1 < 256; ++i) {
            columns = std::max(columns, columnStep(i, i + 1));
            rows = std::max(rows, rowStep(i, i + 1));
        }
        EXPECT_LE(columnStep(255, 0), columns) << "frame " << f;
        EXPECT_LE(rowStep(255, 0), rows) << "frame " << f;
    }
}

TEST_F(ContentFilesTest, CausticLoopClosesAndMovesEvenly)
{
    std::vector<Picture> frames;
    for (int f = 0; f < 32; ++f) {
        frames.push_back(ReadPicture(CausticPath(f)));
        ASSERT_FALSE(frames.back().Empty()) << f;
    }
    // A mean of byte differences is at most 255, so the first pair replaces both starting values.
    double largest = 0.0, smallest = 1e9;
    for (int f = 0; f + 1 < 32; ++f) {
        const double d = MeanDifference(frames[f], frames[f + 1]);
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    // The step from the last frame back to the first is kept out of the loop above, so that it can
    // be compared with the 31 steps inside the sequence.
    const double closing = MeanDifference(frames[31], frames[0]);
    EXPECT_GT(smallest, 0.5) << "the light must move from frame to frame";
    EXPECT_LE(closing, largest) << "frame 31 to frame 0 jumps further than any two neighbours";
    // The lower bound catches a last frame that nearly repeats the first, which would make the
    // motion pause once per loop. With inner steps between 2.0 and 3.0, the closing step may lie
    // between 1.0 and 3.0, and frames 0 and 16 must differ by more than 6.0.
    EXPECT_GE(closing, 0.5 * smallest);
    // Half a loop apart the pattern has moved well beyond a single step.
    EXPECT_GT(MeanDifference(frames[0], frames[16]), 2.0 * largest);
}

// The water surface shows the tile several times across the screen: a repeat stands out when the light has
// large shapes, so only a small share of its variation may lie at the longest wavelengths (up to two and a
// half cycles across the tile).
TEST_F(ContentFilesTest, CausticLightHasNoLargeShapesToRepeat)
{
    // Three frames stand for the loop because the transform below is computed directly: 20 wave
    // pairs times 65536 pixels, with a sine and a cosine for each.
    for (int f : {0, 11, 23}) {
        const Picture p = ReadPicture(CausticPath(f));
        ASSERT_EQ(p.width, 256);
        double mean = 0.0;
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
            mean += p.rgba[i];
        }
        mean /= 256.0 * 256.0;
        double variance = 0.0;
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
            variance += (p.rgba[i] - mean) * (p.rgba[i] - mean);
        }
        // A picture of one flat alpha value would have variance 0; the share below then becomes
        // NaN, which fails the comparison.
        variance /= 256.0 * 256.0;
        // Power of the lowest Fourier components (Parseval: their share of the variance).
        double low = 0.0;
        for (int ky = -2; ky <= 2; ++ky) {
            for (int kx = -2; kx <= 2; ++kx) {
                // The pair (0, 0) is the constant part, already removed with the mean. The limit
                // of 6 keeps (1, 2) with a sum of 5 and drops (2, 2) with 8, so the longest kept
                // wave vector is the square root of 5, within two and a half cycles.
                if ((kx == 0 && ky == 0) || kx * kx + ky * ky > 6) {
                    continue;
                }
                double re = 0.0, im = 0.0;
                for (int y = 0; y < 256; ++y) {
                    for (int x = 0; x < 256; ++x) {
                        // Whole numbers for kx and ky make the wave fit the tile exactly, so it
                        // continues across the edges just as the repeated tile does.
                        const double a = 2.0 * 3.14159265358979 * (kx * x + ky * y) / 256.0;
                        const double v = p.At(x, y)[3] - mean;
                        re += v * std::cos(a);
                        im -= v * std::sin(a);
                    }
                }
                // The sums are 65536 times the coefficient, so their squares are divided by 65536
                // squared. A wave and its mirror (-kx, -ky) are both visited and carry half the
                // power each: a pure cosine of height 10 has variance 50, found here as 25 + 25.
                low += (re * re + im * im) / (256.0 * 256.0 * 256.0 * 256.0);
            }
        }
        EXPECT_LT(low / variance, 0.02) << "frame " << f;
    }
}

TEST_F(ContentFilesTest, AmbientSoundsLoopWithoutAClick)
{
    for (const char* name : {"data/sound/Sound1.wav", "data/sound/Sound2.wav"}) {
        const Sound s = ReadWav(ContentPath(name));
        // A file that is not a PCM wave comes back with rate 0 and stops here, before the rate is
        // used as a divisor.
        ASSERT_EQ(s.rate, 22050) << name;
        ASSERT_EQ(s.channels, 2) << name;
        ASSERT_EQ(s.bits, 16) << name;
        // The samples are interleaved left and right, so a frame is two samples; 20 seconds at
        // 22050 need at least 441000 frames.
        const std::size_t frames = s.samples.size() / 2;
        EXPECT_GE(static_cast<double>(frames) / s.rate, 20.0) << name;
        for (std::size_t c = 0; c < 2; ++c) {
            double steps = 0.0;
            int peak = 0;
            for (std::size_t i = 0; i + 1 < frames; ++i) {
                // Sample i of channel c sits at 2 * i + c, so the two channels are measured
                // separately and a click in one cannot hide behind the other.
                const double d = s.samples[2 * (i + 1) + c] - s.samples[2 * i + c];
                steps += d * d;
                peak = std::max(peak, std::abs(static_cast<int>(s.samples[2 * i + c])));
            }
            const double rmsStep = std::sqrt(steps / static_cast<double>(frames - 1));
            // Looping plays the first frame right after the last, so this difference is the step
            // heard at the seam.
            const int jump = std::abs(s.samples[c] - s.samples[2 * (frames - 1) + c]);
            // The seam is judged by how fast the sound itself moves: a typical step of 100 allows
            // a jump of 402. The added 2.0 leaves room for rounding when the steps are tiny.
            EXPECT_LE(jump, 4.0 * rmsStep + 2.0) << name << " channel " << c;
            EXPECT_GT(peak, 4000) << name << " is nearly silent";
        }
    }
}

// Reads the records of a settings file one by one and checks each record's type.
class RecordReader {
public:
    // Open returns 0 on success. Tests assert Open() before the first read, since the reading
    // methods do not check it themselves.
    explicit RecordReader(const std::string& path) { open_ = file_.Open(path.c_str()) == 0; }
    bool Open() const { return open_; }
    // The value starts at -1 so that a read which stores nothing is noticeable. The type is
    // checked with EXPECT because ASSERT returns without a value and does not compile here; a
    // wrong type is reported and reading goes on.
    float Float(int type = 22)
    {
        float v = -1.0f;
        file_.ReadFloat(&v, false, 1);
        EXPECT_EQ(file_.LastType(), type);
        return v;
    }
    // Reads one record holding several floats. The type code is passed in separately because it
    // differs with the layout: the tests expect 24 for 24 values, 20 for 20 values, but 23 for 4
    // values.
    std::vector<float> Floats(int count, int type)
    {
        std::vector<float> v(static_cast<std::size_t>(count), -1.0f);
        file_.ReadFloat(v.data(), false, count);
        EXPECT_EQ(file_.LastType(), type);
        EXPECT_EQ(file_.LastElementCount(), count);
        return v;
    }
    int Int()
    {
        int v = -12345;
        file_.ReadInt(&v, false, 1);
        EXPECT_EQ(file_.LastType(), 19);
        return v;
    }
    bool Bool()
    {
        bool v = false;
        file_.ReadBool(&v, false, 1);
        EXPECT_EQ(file_.LastType(), 1);
        return v;
    }
    std::string String()
    {
        char text[256] = {};
        file_.ReadString(text);
        EXPECT_EQ(file_.LastType(), 25);
        return text;
    }
    // Consumes one record without a value and checks its type; used for the marks around a group.
    void Tag(int type)
    {
        file_.SkipTag();
        EXPECT_EQ(file_.LastType(), type);
    }
    // Looking for the end also takes a record: called too early it swallows one, so it belongs
    // after the last expected read.
    bool AtEnd()
    {
        file_.SkipTag();
        return file_.LastType() == -1;
    }
    DataTextFile& File() { return file_; }

private:
    DataTextFile file_;
    bool open_ = false;
};

// Type codes of the records that open and close a group, such as the name, float and count of one
// fish kind.
constexpr int kBegin = 27;
constexpr int kEnd = 28;

// Needs 24 floats, laid out as six tones of four components.
void ExpectGentlePalette(const std::vector<float>& palette)
{
    // Six light tones near white: none of them tints the tank strongly, and they are not all the same.
    float spread = 0.0f;
    for (int i = 0; i < 6; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Component c of tone i is at 4 * i + c, so the third component of tone 2 is element
            // 10.
            const float v = palette[static_cast<std::size_t>(4 * i + c)];
            EXPECT_GE(v, 0.7f);
            EXPECT_LE(v, 1.0f);
            // The spread is measured against the first tone in the same component. Tone 0 adds
            // nothing, and six equal tones leave it at 0, which the last check refuses.
            spread = std::max(spread, std::fabs(v - palette[static_cast<std::size_t>(c)]));
        }
        EXPECT_FLOAT_EQ(palette[static_cast<std::size_t>(4 * i + 3)], 1.0f);
    }
    EXPECT_GT(spread, 0.03f);
}

TEST_F(ContentFilesTest, ConfigurationListsTheScenesInTheLoadersRecordOrder)
{
    RecordReader r(ContentPath("config.cfg"));
    ASSERT_TRUE(r.Open());
    EXPECT_TRUE(r.File().IsTextForm());
    EXPECT_FLOAT_EQ(r.Float(), 2.0f);
    const float period = r.Float();
    EXPECT_GE(period, 1.0f);
    EXPECT_LE(period, 60.0f);
    ExpectGentlePalette(r.Floats(24, 24));
    // The index comes before the number of scenes in the file, so it is kept and checked once that
    // number has been read.
    const int sceneIndex = r.Int();
    EXPECT_GT(r.Int(), 0); // bubble emitters
    const int fishKinds = r.Int();
    // A fatal check, because the count drives the loop below and a wrong one would put the later
    // reads out of step.
    ASSERT_GE(fishKinds, 8);
    std::vector<int> kindCounts;
    for (int i = 0; i < fishKinds; ++i) {
        r.Tag(kBegin);
        const std::string name = r.String();
        EXPECT_FLOAT_EQ(r.Float(), 1.0f);
        // The counts are kept in file order, so position i here is the kind index that the
        // aquarium's list uses further down.
        kindCounts.push_back(r.Int());
        r.Tag(kEnd);
        EXPECT_TRUE(std::filesystem::is_regular_file(ContentPath("data/fish/" + name + "/fish.ob3"))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(ContentPath("data/fish/" + name + "/fish.bmp"))) << name;
    }
    const int scenes = r.Int();
    ASSERT_EQ(scenes, 3);
    for (int i = 0; i < scenes; ++i) {
        r.Tag(kBegin);
        const std::string name = r.String();
        r.Tag(kEnd);
        EXPECT_TRUE(std::filesystem::is_regular_file(ContentPath("data/akw/" + name + "/scene.akw"))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(ContentPath("data/akw/" + name + "/mini.bmp"))) << name;
    }
    EXPECT_GE(sceneIndex, 0);
    EXPECT_LT(sceneIndex, scenes);
    EXPECT_EQ(r.Int(), 5); // most fish
    EXPECT_EQ(r.Int(), 5); // fish now: one each of five different kinds
    // Twenty slots are stored whatever the number of fish: the first five hold kind indices, the
    // other fifteen hold -1.
    const std::vector<float> kinds = r.Floats(20, 20);
    std::vector<int> seen(kindCounts.size(), 0);
    for (int i = 0; i < 20; ++i) {
        const int k = static_cast<int>(kinds[static_cast<std::size_t>(i)]);
        if (i >= 5) {
            EXPECT_EQ(k, -1) << i;
            continue;
        }
        // Fatal, because k is used as an index into seen right after.
        ASSERT_GE(k, 0) << i;
        ASSERT_LT(k, fishKinds) << i;
        ++seen[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(seen, kindCounts); // the kinds' counts agree with the aquarium's list
    // Five fish over five kinds means no kind twice. With eight kinds, seen might be
    // 1,0,1,1,0,1,0,1; a doubled kind would leave fewer than five ones.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 5);
    r.Tag(kBegin);
    EXPECT_TRUE(r.Bool());
    EXPECT_EQ(r.String(), "Sound1");
    EXPECT_GT(r.Float(), 0.0f);
    r.Tag(kEnd);
    r.Tag(kBegin);
    // In this group the false is followed directly by the float, while the group above has a name
    // between the two.
    EXPECT_FALSE(r.Bool());
    r.Float();
    r.Tag(kEnd);
    const int mode = r.Int();
    EXPECT_GE(mode, 0);
    EXPECT_LE(mode, 2);
    r.Float();
    EXPECT_GE(r.Float(), 20.0f); // bubble depth: below 20 the curtain mode has no width
    EXPECT_FALSE(r.Bool());
    EXPECT_FLOAT_EQ(r.Float(), 0.0f);
    r.Floats(4, 23);
    EXPECT_FALSE(r.Bool());
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(ContentFilesTest, FactorySettingsHoldTheRestorableValues)
{
    RecordReader r(ContentPath("def.cfg"));
    ASSERT_TRUE(r.Open());
    r.Float();
    const float period = r.Float();
    EXPECT_GE(period, 1.0f);
    EXPECT_LE(period, 60.0f);
    // After the palette this file goes straight to the two groups, without the scene, bubble and
    // fish records of config.cfg.
    ExpectGentlePalette(r.Floats(24, 24));
    r.Tag(kBegin);
    EXPECT_TRUE(r.Bool());
    EXPECT_EQ(r.String(), "Sound1");
    r.Float();
    r.Tag(kEnd);
    r.Tag(kBegin);
    EXPECT_FALSE(r.Bool());
    r.Float();
    r.Tag(kEnd);
    EXPECT_FLOAT_EQ(r.Float(), 0.0f);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(ContentFilesTest, InterfaceImagesHaveTheirFormats)
{
    struct Case {
        const char* path;
        int width, height;
        bool additive; // drawn by adding colour: black outside the figure
    };
    static const Case kCases[] = {
        {"data/ss/bubble.tga", 64, 64, false},
        {"data/ss/karma.tga", 32, 32, false},
        {"data/ss/cursor01.tga", 64, 64, true},
        {"data/ss/cursor02.tga", 64, 64, true},
        {"data/ss/cursor03.tga", 64, 64, true},
        {"data/ss/cursor04.tga", 64, 64, true},
        {"data/ss/cursor05.tga", 64, 64, true},
        {"data/ss/volume1.bmp", 64, 256, true},
        {"data/ss/menu.bmp", 256, 64, true},
        {"data/ss/menu_posyp_off.tga", 64, 64, true},
        {"data/ss/menu_glaskanie_off.tga", 64, 64, true},
        {"data/ss/menu_opcje_off.tga", 64, 64, true},
        {"data/ss/menu_wylacz_off.tga", 64, 64, true},
        {"data/ss/tlo.bmp", 600, 600, false},
    };
    for (const Case& c : kCases) {
        const Picture p = ReadPicture(ContentPath(c.path));
        ASSERT_EQ(p.width, c.width) << c.path;
        ASSERT_EQ(p.height, c.height) << c.path;
        int lit = 0;
        for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
            // The comparison as a whole is the condition, so a pixel adds 1 when its three colours
            // sum to more than 150: (60, 60, 40) counts, (50, 50, 50) does not.
            lit += p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2] > 150 ? 1 : 0;
        }
        EXPECT_GT(lit, 20) << c.path << " shows nothing";
        if (c.additive) {
            const std::uint8_t* corner = p.At(0, 0);
            // The top left pixel stands for the surroundings. Added to the screen, a brighter
            // corner would show the image's square outline.
            EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << c.path;
        }
    }
    // The bubble's shape is in its alpha: clear outside, a visible rim, a faint middle.
    const Picture bubble = ReadPicture(ContentPath("data/ss/bubble.tga"));
    EXPECT_EQ(bubble.At(0, 0)[3], 0);
    EXPECT_GT(bubble.At(32, 5)[3], 120);
    EXPECT_LT(bubble.At(32, 32)[3], 90);
    // It also stands in for the second texture of the back planes, repeated over them: its colour must be
    // the same everywhere, or its outline would show as a pattern on the water.
    for (std::size_t i = 0; i < bubble.rgba.size(); i += 4) {
        ASSERT_NEAR(bubble.rgba[i], bubble.rgba[0], 3) << i / 4; // the dither moves it by a level or two
        ASSERT_NEAR(bubble.rgba[i + 2], bubble.rgba[2], 3) << i / 4;
    }
    // The settings dialog's background stays light, so its black texts can be read.
    const Picture back = ReadPicture(ContentPath("data/ss/tlo.bmp"));
    // Samples a grid of 12 by 12 points, from 0 to 550. The size was asserted in the loop above,
    // and a failure there has already ended the test.
    for (int y = 0; y < 600; y += 50) {
        for (int x = 0; x < 600; x += 50) {
            const std::uint8_t* px = back.At(x, y);
            // The weights add up to 1, so a grey of 160 counts as 160 and passes; green weighs
            // most, as it does for the eye.
            EXPECT_GT(0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2], 150.0) << x << "," << y;
        }
    }
}

// Checks an example archive's entries: the folder first (stored), then deflated files inside it that read
// whole, among them `needed`.
void ExpectFolderFirst(const char* file, const std::string& folder, const std::vector<std::string>& needed);

TEST_F(ContentFilesTest, ExampleArchivesHoldTheirFolderFirst)
{
    struct Archive {
        const char* file;
        const char* folder;
        std::vector<std::string> needed;
    };
    const Archive archives[] = {
        {"examples/Lagoon.scene",
         "Lagoon/",
         {"Lagoon/scene.akw", "Lagoon/mini.bmp", "Lagoon/Lagoon.o3s", "Lagoon/Lagoon.Material"}},
        {"examples/Guppy.fish",
         "Guppy/",
         {"Guppy/fish.ob3", "Guppy/fish_swim.oa3", "Guppy/left.oa3", "Guppy/right.oa3", "Guppy/fish.om3",
          "Guppy/fish.Material", "Guppy/skin.tga", "Guppy/fish.bmp"}},
    };
    for (const Archive& archive : archives) {
        // An ASSERT inside the helper leaves just the helper, so the loop goes on to the next
        // archive; the trace tells which one a message belongs to.
        SCOPED_TRACE(archive.file);
        ExpectFolderFirst(archive.file, archive.folder, archive.needed);
    }
}

void ExpectFolderFirst(const char* file, const std::string& folder, const std::vector<std::string>& needed)
{
    unzFile zip = unzOpen(ContentPath(file).c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    std::vector<std::string> names;
    do {
        unz_file_info info{};
        char name[256] = {};
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        names.emplace_back(name);
        if (names.size() == 1) {
            // The folder entry comes first and is stored: the installer makes folders of stored entries.
            EXPECT_EQ(names[0], folder);
            // Zip method 0 is stored and 8 is deflate.
            EXPECT_EQ(info.compression_method, 0u);
        } else {
            EXPECT_EQ(info.compression_method, 8u) << name;
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the name begins with the folder.
            EXPECT_EQ(names.back().rfind(folder, 0), 0u) << name;
            std::vector<char> data(info.uncompressed_size);
            ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
            // The call returns the number of bytes read, so equality means that the entry unpacked
            // to its full declared size.
            EXPECT_EQ(unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size())),
                      static_cast<int>(data.size()))
                << name;
            // After an entry has been read to its end, closing it also reports a checksum
            // mismatch, so this result checks the contents.
            EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name;
        }
    } while (unzGoToNextFile(zip) == UNZ_OK);
    unzClose(zip);
    for (const std::string& entry : needed) {
        EXPECT_NE(std::find(names.begin(), names.end(), entry), names.end()) << entry;
    }
}

TEST_F(ContentFilesTest, GeneratorMakesTheSameBytesAgain)
{
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("aq_content_again_" + std::to_string(::getpid()));
    // Leftovers of an earlier process with the same id would otherwise be compared and counted
    // too.
    std::filesystem::remove_all(scratch);
    // The --only values limit the run to a sample of the content. The one with a space and a
    // bracket is quoted, because the shell would otherwise split it and trip over the bracket.
    const std::string command =
        std::string("\"") + AQ_CONTENTGEN + "\" \"" + scratch.string() +
        "\" --only caust07 --only CoralReef/mini.bmp --only \"KelpForest/ (\" --only "
        "kelp_front.png --only kelp_stands --only reef_grass"
        " --only config.cfg --only Sound2 --only cursor03 --only data/fish/Betta > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string relative = std::filesystem::relative(entry.path(), scratch).string();
        EXPECT_EQ(ReadBytes(entry.path().string()), ReadBytes(ContentPath(relative))) << relative;
        ++compared;
    }
    // The loop compares what it finds, so an empty scratch folder would pass unnoticed; the count
    // makes sure that the selection produced files.
    EXPECT_GT(compared, 15);
    std::filesystem::remove_all(scratch);
}

// Options are never taken for the output folder: --help shows the usage, anything else unknown is refused,
// and nothing is made in the working folder either way.
TEST(ContentGeneratorOptionsTest, HelpShowsTheUsageAndOtherOptionsAreRefused)
{
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("aq_contentgen_options_" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    // Help wins with status 0 even after a folder name. Status 2 covers a missing folder, unknown
    // options, options without a value, thread counts that are zero or not a number, and a second
    // folder.
    const struct {
        const char* arguments;
        int status;
    } cases[] = {
        {"--help", 0},          {"-h", 0},         {"out --help", 0},    {"", 2},
        {"--output out", 2},    {"-x", 2},         {"out --threads", 2}, {"out --threads none", 2},
        {"out --threads 0", 2}, {"out --only", 2}, {"out other", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The command changes into the scratch folder first, so an "out" or "--output" folder made
        // by mistake would show up in the listing below. The shell creates both redirected files
        // afresh for each case.
        const std::string command = "cd \"" + scratch.string() + "\" && \"" + AQ_CONTENTGEN + "\" " +
                                    c.arguments + " > usage.txt 2> errors.txt";
        const int result = std::system(command.c_str());
        // std::system returns a wait status, not the exit code; the code can be taken from it only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(result));
        EXPECT_EQ(WEXITSTATUS(result), c.status);
        const std::vector<std::uint8_t> bytes =
            ReadBytes((scratch / (c.status == 0 ? "usage.txt" : "errors.txt")).string());
        const std::string shown(bytes.begin(), bytes.end());
        EXPECT_NE(shown.find(c.status == 0 ? "usage: " : "aq_contentgen"), std::string::npos) << shown;
        std::vector<std::string> made;
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
            made.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, (std::vector<std::string>{"errors.txt", "usage.txt"}));
    }
    std::filesystem::remove_all(scratch);
}

} // namespace
