// D3DX matrices against their published formulas, and textures from image files of every format.
#include "GfxTestSupport.h"
#include "platform/Files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Checks the D3DX matrix builders against values worked out by hand, and the texture loader
// against small image files made during the test. The matrix tests need no device: they compare
// whole matrices through Near, or send a vector through a matrix and look at where it lands. The
// texture tests share a fixture that gives them a scratch folder, writes files into it and reads
// single texels back by locking the texture. The prefetch test stops at decoded images and creates
// no texture. The content path test changes settings of the whole process and puts them back
// before its asserts.
bool Near(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int i = 0; i < 16; ++i) {
        // The tolerance is absolute, which suits entries of about one or less. Row and column come
        // from i / 4 and i % 4, so i = 14 is row 3, column 2, the z translation.
        if (std::fabs(a.m[i / 4][i % 4] - b.m[i / 4][i % 4]) > 1e-5f) {
            return false;
        }
    }
    return true;
}

TEST(D3DXMatrixTest, BuildersFollowThePublishedFormulas)
{
    D3DXMATRIX m;
    // A 90 degree field gives a y scale of cot(45 degrees) = 1, and the aspect ratio of 2 halves
    // it to 0.5 for x. Depth uses 11 / (11 - 1) = 1.1 and -1 x 1.1, so z = 1 maps to 0 and z = 11
    // to 1.
    D3DXMatrixPerspectiveFovLH(&m, 3.14159265f / 2, 2.0f, 1.0f, 11.0f);
    EXPECT_TRUE(Near(m, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0)));
    // The depth range is 100 - 0.1 = 99.9, so z is scaled by 1 / 99.9 and shifted by -0.1 / 99.9.
    // Unlike the perspective matrix, the last column leaves w at 1.
    D3DXMatrixOrthoLH(&m, 800, 596, 0.1f, 100);
    EXPECT_TRUE(Near(
        m, D3DXMATRIX(2.0f / 800, 0, 0, 0, 0, 2.0f / 596, 0, 0, 0, 0, 1 / 99.9f, 0, 0, 0, -0.1f / 99.9f, 1)));
    // An eye at the origin that looks along +z with +y up already stands in left-handed view
    // space, so the view matrix has nothing to change.
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_TRUE(Near(m, identity));
    // Rotations are clockwise looking down the axis: +90 degrees about Y takes +z to +x.
    D3DXMatrixRotationY(&m, 3.14159265f / 2);
    D3DXVECTOR3 v(0, 0, 1), out;
    D3DXVec3TransformCoord(&out, &v, &m);
    EXPECT_NEAR(1.0f, out.x, 1e-6f);
    // By the same rule +90 degrees about X takes +y to +z.
    D3DXMatrixRotationX(&m, 3.14159265f / 2);
    v = D3DXVECTOR3(0, 1, 0);
    D3DXVec3TransformCoord(&out, &v, &m);
    EXPECT_NEAR(1.0f, out.z, 1e-6f);
}

TEST(D3DXMatrixTest, MultiplyAppliesTheLeftMatrixFirstAndInverseUndoesIt)
{
    D3DXMATRIX scale, move, both, inverse, product;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixTranslation(&move, 1, 1, 1);
    // Vectors are rows, so the left matrix acts first: (1, 1, 1) is scaled to (2, 3, 4), then
    // moved to (3, 4, 5). The other order would give (4, 6, 8).
    D3DXMatrixMultiply(&both, &scale, &move);
    D3DXVECTOR3 v(1, 1, 1), out;
    D3DXVec3TransformCoord(&out, &v, &both);
    EXPECT_NEAR(3.0f, out.x, 1e-6f);
    EXPECT_NEAR(5.0f, out.z, 1e-6f);
    float det = 0;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, &det, &both));
    // The determinant is the product of the scales, 2 x 3 x 4 = 24; the translation adds nothing
    // to it.
    EXPECT_NEAR(24.0f, det, 1e-4f);
    D3DXMatrixMultiply(&product, &both, &inverse);
    D3DXMATRIX identity;
    EXPECT_TRUE(Near(product, *D3DXMatrixIdentity(&identity)));
    D3DXMATRIX singular;
    // A zero y scale flattens space, so the determinant is 0 and there is no inverse. The call
    // reports that by returning null, and it is also made here without a place for the
    // determinant.
    D3DXMatrixScaling(&singular, 1, 0, 1);
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&inverse, nullptr, &singular));
}

// Small image files written byte by byte.
std::vector<unsigned char> PalettedBmp()
{
    // 2 x 2, 8 bits per pixel, 2 palette entries (blue-green-red-reserved), rows bottom-up, padded to 4.
    std::vector<unsigned char> b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, // file header, data at 62
                                    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                    0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00,
                                    0xFF, 0,             // palette 0:
                                                         // red
                                    0xFF, 0x00, 0x00, 0, // palette 1: blue
                                    1, 0, 0, 0,          // bottom row: blue, red
                                    0, 1, 0, 0};         // top row: red, blue
    // The file size field is little-endian, and its low byte is enough: 14 + 40 bytes of headers,
    // 8 of palette and 8 of pixels make 70.
    b[2] = static_cast<unsigned char>(b.size());
    return b;
}

// The low seven bits of a packet's first byte hold the pixel count less one, and the top bit marks
// a run. So 0x81 repeats one pixel 1 + 1 = 2 times, and 0x00 is followed by one raw pixel.
std::vector<unsigned char> RleTgaWithAlpha()
{
    // 3 x 1, 32 bits, run-length coded, top-left origin: a run of two half-transparent green pixels, then
    // one raw opaque white pixel.
    return {0,    0,    10,   0,    0,    0, 0, 0,  0,
            0,    0,    0,    3,    0,    1, 0, 32, 0x28, // header, 8 alpha bits, top origin
            0x81, 0x00, 0xFF, 0x00, 0x80,                 // run of 2: B G R A
            0x00, 0xFF, 0xFF, 0xFF, 0xFF};                // raw 1
}

class TextureFileTest : public GfxTest {
protected:
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // loader finds the whole file on disk. The name may hold a subfolder, which must exist
    // already. An empty vector makes an empty file.
    std::filesystem::path Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Works for formats of four bytes per texel, and x, y must lie inside the given level. Rows
    // are found by the pitch, since a locked row may be longer than its texels.
    DWORD Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(D3D_OK, texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY));
        DWORD texel = 0;
        std::memcpy(&texel, static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        texture->UnlockRect(level);
        return texel;
    }
    void SetUp() override
    {
        GfxTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's files.
        folder_ = std::filesystem::temp_directory_path() / ("gfx_textures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "Data");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        GfxTest::TearDown();
    }
    std::filesystem::path folder_;
};

TEST_F(TextureFileTest, PalettedBmpBecomesAnOpaqueTextureWithAMipChain)
{
    REQUIRE_DEVICE();
    const auto path = Write("Data/Paletted.BMP", PalettedBmp());
    IDirect3DTexture9* texture = nullptr;
    // Written with backslashes and other letter case, as content files name their images.
    const std::string written = (folder_ / "data\\paletted.bmp").string();
    // On this platform a backslash is an ordinary character in a file name, so the last part of
    // the path is the single name data\paletted.bmp. The load succeeds only if the loader splits
    // it and matches Data/Paletted.BMP whatever the case.
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device_, written.c_str(), &texture));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
    // A 2 x 2 image has two levels, 2 x 2 and 1 x 1.
    EXPECT_EQ(2u, texture->GetLevelCount());
    // The file stores its bottom row first, so red at the top left shows that the rows were turned
    // over. An image that was not flipped would start with blue.
    EXPECT_EQ(0xFFFF0000u, Texel(texture, 0, 0, 0));
    EXPECT_EQ(0xFF0000FFu, Texel(texture, 0, 1, 0));
    EXPECT_EQ(0xFF0000FFu, Texel(texture, 0, 0, 1));
    // Two red and two blue texels average to 127.5 in both channels, so rounding either way is
    // accepted.
    EXPECT_TRUE(SameColour(0xFF800080, Texel(texture, 1, 0, 0), 1)); // the 1 x 1 level averages them
    texture->Release();
}

TEST_F(TextureFileTest, RunLengthTgaKeepsAlphaAndIsWidenedToAPowerOfTwo)
{
    REQUIRE_DEVICE();
    const auto path = Write("rle.tga", RleTgaWithAlpha());
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device_, path.string().c_str(), &texture));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    // A width of 3 goes up to the next power of two, 4, and a height of 1 is one already.
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    // The two end texels are compared, because widening three pixels to four may mix neighbours in
    // between.
    EXPECT_TRUE(SameColour(0x8000FF00, Texel(texture, 0, 0, 0), 3));
    EXPECT_TRUE(SameColour(0xFFFFFFFF, Texel(texture, 0, 3, 0), 3));
    texture->Release();
}

TEST_F(TextureFileTest, PngAndJpegLoadAndDrawTheirColour)
{
    REQUIRE_DEVICE();
    const std::vector<DWORD> pixels(16 * 16, 0xFF20A040);
    const auto png = folder_ / "solid.png";
    ASSERT_EQ(S_OK, WritePng(png.string(), pixels, 16, 16));
    const auto jpeg = folder_ / "solid.jpg";
    std::vector<unsigned char> rgb;
    for (int i = 0; i < 16 * 16; ++i) {
        // The same colour as 0xFF20A040, in the red, green, blue order the JPEG writer takes.
        rgb.insert(rgb.end(), {0x20, 0xA0, 0x40});
    }
    ASSERT_NE(0, stbi_write_jpg(jpeg.string().c_str(), 16, 16, 3, rgb.data(), 95));
    for (const auto& path : {png, jpeg}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device_, path.string().c_str(), &texture));
        // Levels of 16, 8, 4, 2 and 1 pixels.
        EXPECT_EQ(5u, texture->GetLevelCount());
        device_->SetTexture(0, texture);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        DrawRhwQuad(0, 0, 64, 64, 0xFFFFFFFF);
        // JPEG is lossy even for a solid colour, hence the tolerance of 4.
        EXPECT_TRUE(SameColour(Pixel(32, 32), 0xFF20A040, 4)) << path;
        device_->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(TextureFileTest, ContentPathsReadTheUsersCopyBeforeTheProgramFolders)
{
    REQUIRE_DEVICE();
    // The program folder, XDG_DATA_HOME and the current directory belong to the whole process.
    // They are saved here and put back before the ASSERT lines at the end, which would leave the
    // test early and let the changes reach later tests.
    const std::string savedFolder = ProgramFolder();
    const char* savedData = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. Later the pointer
    // serves only to tell an unset variable from an empty one.
    const std::string savedDataValue = savedData != nullptr ? savedData : "";
    const std::filesystem::path savedCwd = std::filesystem::current_path();
    std::filesystem::create_directories(folder_ / "program/data/ss");
    std::filesystem::create_directories(folder_ / "user/aquarium/Data/SS");
    Write("program/data/ss/bubble.bmp", PalettedBmp());
    Write("program/data/ss/food.bmp", PalettedBmp());
    ASSERT_EQ(S_OK, WritePng((folder_ / "user/aquarium/Data/SS/Bubble.BMP").string(),
                             std::vector<DWORD>(4, 0xFF20A040), 2, 2));
    SetProgramFolder((folder_ / "program").string());
    ::setenv("XDG_DATA_HOME", (folder_ / "user").c_str(), 1);
    ASSERT_TRUE(SetCurrentDirectory((folder_ / "program").c_str()));

    IDirect3DTexture9* user = nullptr;
    IDirect3DTexture9* shipped = nullptr;
    // EXPECT rather than ASSERT, so that a failed load still reaches the restoring code below.
    EXPECT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device_, "data\\ss\\bubble.bmp", &user));
    EXPECT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device_, "DATA\\SS\\FOOD.BMP", &shipped));

    SetCurrentDirectory(savedCwd.c_str());
    SetProgramFolder(savedFolder);
    if (savedData != nullptr) {
        ::setenv("XDG_DATA_HOME", savedDataValue.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ClearPathCache();
    ASSERT_NE(nullptr, user);
    ASSERT_NE(nullptr, shipped);
    EXPECT_TRUE(SameColour(0xFF20A040, Texel(user, 0, 1, 1), 1)); // the user's image, not the paletted one
    // Food.bmp exists in the program folder alone, so this load shows the fallback.
    EXPECT_EQ(0xFFFF0000u, Texel(shipped, 0, 0, 0));
    user->Release();
    shipped->Release();
}

// Files decoded ahead are taken by the next decode call however their paths are spelt, so a file rewritten
// since gives the picture decoded ahead; the call drops what it is not given as it starts, and later calls
// read the file.
TEST_F(TextureFileTest, PrefetchedFilesAreTakenOnceAndTheRestDropped)
{
    const auto first = Write("Data/First.BMP", PalettedBmp());
    const auto second = folder_ / "second.png";
    ASSERT_EQ(S_OK, WritePng(second.string(), std::vector<DWORD>(4, 0xFF20A040), 2, 2));
    D3DXPrefetchTextureFiles({first.string(), second.string()});
    // Decoding goes on in the background, so this polls for up to 1000 x 10 ms = 10 seconds; after
    // that the assert fails instead of the test hanging.
    for (int wait = 0; wait < 1000 && D3DXPrefetchedTextureCount() < 2; ++wait) {
        ::usleep(10'000);
    }
    ASSERT_EQ(2u, D3DXPrefetchedTextureCount());
    // The new images are 4 x 4 where the old were 2 x 2, so the width tells which version a decode
    // call handed out.
    ASSERT_EQ(S_OK, WritePng(first.string(), std::vector<DWORD>(16, 0xFF102030), 4, 4));
    ASSERT_EQ(S_OK, WritePng(second.string(), std::vector<DWORD>(16, 0xFF102030), 4, 4));
    std::vector<UINT> widths;
    std::vector<std::size_t> waiting; // decoded ahead and not yet taken, as each file is taken
    const auto take = [&widths, &waiting](std::size_t, D3DXDecodedTexture& decoded) {
        // A failed decode is recorded as 0, which matches no expected width.
        widths.push_back(SUCCEEDED(decoded.result) ? decoded.width : 0);
        waiting.push_back(D3DXPrefetchedTextureCount());
    };
    D3DXDecodeTextureFiles({(folder_ / "data\\first.bmp").string()}, 4096, 4096, take);
    EXPECT_EQ(0u, D3DXPrefetchedTextureCount());
    EXPECT_EQ(0u, waiting.front()) << "the file the call was not given is dropped as it starts";
    // Both files are read from disk now: the first was used up by the call above and the second
    // was dropped by it.
    D3DXDecodeTextureFiles({second.string(), first.string()}, 4096, 4096, take);
    EXPECT_EQ((std::vector<UINT>{2, 4, 4}), widths) << "the paletted image decoded ahead, then the new files";
}

TEST_F(TextureFileTest, BadFilesFailClearly)
{
    REQUIRE_DEVICE();
    // A pointer that is not null beforehand, so that the check below proves a failed load clears
    // it.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1);
    // A missing file has a result code of its own, apart from the one that damaged files give
    // below.
    EXPECT_EQ(static_cast<HRESULT>(0x80070002u),
              D3DXCreateTextureFromFileA(device_, (folder_ / "absent.tga").string().c_str(), &texture));
    EXPECT_EQ(nullptr, texture);
    std::vector<unsigned char> truncated = PalettedBmp();
    truncated.resize(14); // the file header alone
    const auto broken = Write("broken.bmp", truncated);
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, broken.string().c_str(), &texture));
    // A Huffman table that claims 16 x 255 symbols for its 256 places.
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
    // The segment length 0x13 = 19 covers itself (2), the table's id (1) and these 16 counts. The
    // counts add up to 16 x 255 = 4080, and as many symbol bytes follow, so the data does not run
    // short of the claim.
    jpeg.insert(jpeg.end(), 16, 0xFF);
    jpeg.insert(jpeg.end(), 4080, 0x01);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    const auto oversized = Write("huffman.jpg", jpeg);
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, oversized.string().c_str(), &texture));
    jpeg.insert(jpeg.begin(), 0xFF); // the decoder skips fill bytes before the start marker too
    const auto filled = Write("filled.jpg", jpeg);
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, filled.string().c_str(), &texture));
    // A run-length TGA header that claims 8224 x 8224 pixels and holds a few packets.
    std::vector<unsigned char> bomb = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x20, 0x20, 0x20, 24, 0};
    // At 24 bits a packet takes 4 bytes, and 0xFF starts a run of 128 pixels. The 190 bytes hold
    // 47 whole packets, or 6016 pixels, against more than 67 million claimed.
    bomb.insert(bomb.end(), 190, 0xFF);
    const auto claimed = Write("claimed.tga", bomb);
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, claimed.string().c_str(), &texture));
    const auto empty = Write("empty.jpg", {});
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, empty.string().c_str(), &texture));
    EXPECT_EQ(nullptr, texture);
}

} // namespace
