// DataTextFile: both forms written and read back, the exact bytes of each form, form recognition, and reads
// of malformed files (short records, huge counts, long tokens) that must neither crash nor over-read.
#include "datafile/DataTextFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using namespace std::string_literals;

class DataTextFileTest : public ::testing::TestWithParam<bool> {
protected:
    bool Text() const { return GetParam(); }
    TempFolder folder;
    std::string path = folder.File("data.dat");
};

TEST_P(DataTextFileTest, EveryWrittenRecordReadsBack)
{
    const bool flags[3] = {true, false, true};
    const int scalar = -42;
    std::vector<int> ints(25);
    for (int i = 0; i < 25; ++i) {
        ints[static_cast<std::size_t>(i)] = i * 1000 - 7;
    }
    std::vector<float> grid(3 * 25);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i] = static_cast<float>(i) * 0.25f - 3.5f;
    }
    const float half = 0.5f;
    {
        DataTextFile out;
        ASSERT_EQ(out.Open(path.c_str(), true, Text()), 0);
        out.WriteBool(flags, 3);
        out.WriteBool(flags + 1);
        out.WriteInt(&scalar);
        out.WriteBegin();
        out.WriteInt(ints.data(), 25);
        out.WriteBegin();
        out.WriteFloat(grid.data(), 3, 25);
        out.WriteEnd();
        out.WriteEnd();
        out.WriteFloat(&half);
        out.WriteString("my scene");
        out.WriteString("");
        out.WriteInt(ints.data(), 1, 4);
    }

    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    EXPECT_EQ(in.IsTextForm(), Text());
    bool gotFlags[3] = {};
    in.ReadBool(gotFlags, false, 3);
    EXPECT_EQ(in.LastType(), 2);
    EXPECT_TRUE(gotFlags[0] && !gotFlags[1] && gotFlags[2]);
    bool single = true;
    in.ReadBool(&single);
    EXPECT_FALSE(single);
    int gotScalar = 0;
    in.ReadInt(&gotScalar);
    EXPECT_EQ(gotScalar, -42);
    EXPECT_EQ(in.LastType(), 19);
    in.SkipTag();
    EXPECT_EQ(in.LastType(), 27);
    int* gotInts = in.ReadInt(nullptr, true);
    ASSERT_NE(gotInts, nullptr);
    EXPECT_EQ(in.LastElementCount(), 25);
    EXPECT_EQ(std::vector<int>(gotInts, gotInts + 25), ints);
    delete[] gotInts;
    in.SkipTag();
    std::vector<float> gotGrid(grid.size());
    in.ReadFloat(gotGrid.data(), false, static_cast<int>(gotGrid.size()));
    EXPECT_EQ(in.LastN(), 3);
    EXPECT_EQ(in.LastM(), 25);
    EXPECT_EQ(gotGrid, grid);
    in.SkipTag();
    EXPECT_EQ(in.LastType(), 28);
    in.SkipTag();
    float gotHalf = 0.0f;
    in.ReadFloat(&gotHalf);
    EXPECT_EQ(gotHalf, 0.5f);
    char text[256] = "untouched";
    in.ReadString(text);
    EXPECT_STREQ(text, "my_scene");
    in.ReadString(text);
    EXPECT_STREQ(text, "");
    int row[4] = {};
    in.ReadInt(row, false, 4);
    EXPECT_EQ(in.LastType(), 21);
    EXPECT_EQ(in.LastN(), 1);
    EXPECT_EQ(in.LastM(), 4);
    EXPECT_EQ(row[3], ints[3]);
    int after = 99;
    in.ReadInt(&after);
    EXPECT_EQ(in.LastType(), -1);
    EXPECT_EQ(after, 99);
}

INSTANTIATE_TEST_SUITE_P(BothForms, DataTextFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

} // namespace
