/*
 * Turns one fish design into the folder of files that make up the kind. A single model is built
 * from the design, and the skeleton, three animations, mesh, skin and preview picture are all
 * taken from it, so bone numbers and texture positions agree between them. The skin is painted
 * straight into the model's texture layout, body first and then fin triangles; the preview is then
 * rendered from the model with that skin, so it has to come after it. The text files go through
 * DataTextFile and are checked on disk once closed.
 */
#include "FishFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ImageFiles.h"
#include "Noise.h"
#include "Random.h"
#include "datafile/DataTextFile.h"
#include "datafile/DataTypes.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSkinSize = 512;
constexpr int kPictureWidth = 106; // the settings dialog's fish buttons are 72 x 37 dialog units
constexpr int kPictureHeight = 58;

bool Exists(const std::string& path)
{
    // The text file writers take this as their measure of success: a regular file that is not
    // empty. It says nothing about the contents.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0;
}

void WriteInt(DataTextFile& f, int v)
{
    f.WriteInt(&v);
}
void WriteBool(DataTextFile& f, bool v)
{
    f.WriteBool(&v);
}
void WriteFloat(DataTextFile& f, float v)
{
    f.WriteFloat(&v);
}
void WriteVec(DataTextFile& f, Vec3 v)
{
    const float a[3] = {v.x, v.y, v.z};
    f.WriteFloat(a, 3);
}
void WriteQuat(DataTextFile& f, Quat q)
{
    // The scalar part goes last, in the order x, y, z, w.
    const float a[4] = {q.x, q.y, q.z, q.w};
    f.WriteFloat(a, 4);
}
// A one-dimensional record whatever its length (a single value too).
void WriteIntArray(DataTextFile& f, const std::vector<int>& v)
{
    f.WriteRecord(kTypeInt + 1, v.data(), static_cast<int>(v.size()), 1);
}
void WriteFloatArray(DataTextFile& f, const std::vector<float>& v)
{
    f.WriteRecord(kTypeFloat + 1, v.data(), static_cast<int>(v.size()), 1);
}

bool WriteSkeleton(const FishModel& m, const std::string& path)
{
    {
        // The inner block ends the life of the file object before Exists looks at the path, so
        // whatever its destructor still has to write or close is done by then. The other text file
        // writers use the same block.
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        f.WriteString("OB3_");
        f.WriteString("Vesion_1.0");
        f.WriteString("Bones");
        WriteInt(f, static_cast<int>(m.bones.size()));
        for (std::size_t i = 0; i < m.bones.size(); ++i) {
            const FishBone& b = m.bones[i];
            f.WriteBegin();
            f.WriteString(b.name.c_str());
            // A bone's position is stored relative to its parent, while the model holds it in
            // model space. With a parent at y = 2 and a bone at y = -1, the local offset is -3,
            // and the translation from model space into the bone, written below, is +1. A root,
            // with a negative parent, keeps its own position.
            const Vec3 local =
                b.parent < 0 ? b.position : b.position - m.bones[static_cast<std::size_t>(b.parent)].position;
            WriteVec(f, local);
            WriteQuat(f, Quat{});
            // Rest rotations are all the identity, so a bind-pose point maps into the bone by a translation.
            WriteVec(f, b.position * -1.0f);
            WriteQuat(f, Quat{});
            WriteInt(f, b.parent);
            std::vector<int> children;
            // The model stores just the parent of a bone, so the children are gathered by a search
            // through the whole list. Their numbers are positions in m.bones, and a bone at the
            // end of a chain gets an empty list.
            for (std::size_t c = 0; c < m.bones.size(); ++c) {
                if (m.bones[c].parent == static_cast<int>(i)) {
                    children.push_back(static_cast<int>(c));
                }
            }
            WriteIntArray(f, children);
            f.WriteEnd();
        }
    }
    return Exists(path);
}

bool WriteAnimation(const FishAnimation& a, const std::string& path)
{
    {
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        f.WriteString("OA3_");
        f.WriteString("Vesion_1.0");
        WriteFloat(f, a.duration);
        WriteInt(f, static_cast<int>(a.tracks.size()));
        // A track names its bone by number, so an animation is only good with the skeleton written
        // from the same model. The number of keys is written before the keys themselves.
        for (const FishTrack& t : a.tracks) {
            f.WriteBegin();
            WriteInt(f, t.bone);
            WriteInt(f, static_cast<int>(t.keys.size()));
            for (const FishKey& k : t.keys) {
                f.WriteBegin();
                WriteFloat(f, k.time);
                WriteVec(f, k.position);
                WriteQuat(f, k.rotation);
                f.WriteEnd();
            }
            f.WriteEnd();
        }
    }
    return Exists(path);
}

void WriteElement(DataTextFile& f, int number, const FishPart& part, const std::string& material)
{
    f.WriteBegin();
    WriteInt(f, number);
    WriteInt(f, part.collapsible);
    f.WriteString(material.c_str());
    f.WriteString("Vertices");
    WriteInt(f, static_cast<int>(part.vertices.size()));
    // Eight floats per vertex in a fixed order: position, normal, texture position. A part of 100
    // vertices gives one record of 800 values.
    std::vector<float> interleaved;
    for (const FishVertex& v : part.vertices) {
        interleaved.insert(interleaved.end(), {v.position.x, v.position.y, v.position.z, v.normal.x,
                                               v.normal.y, v.normal.z, v.u, v.v});
    }
    WriteFloatArray(f, interleaved);
    // The collapse table is written just when the part has vertices to collapse, so the count
    // written above also tells whether the table follows. Its entries are flattened in pairs: (5,
    // 2) and (3, 1) become 5, 2, 3, 1.
    if (part.collapsible > 0) {
        std::vector<int> table;
        for (const auto& [target, removed] : part.collapse) {
            table.push_back(target);
            table.push_back(removed);
        }
        WriteIntArray(f, table);
    }
    f.WriteString("Influences");
    // Influences follow the order of the vertices. Just the first boneCount entries of the bone
    // and weight arrays are in use: a vertex with two bones writes the number 2, two bone numbers
    // and two weights. The count must not exceed the size of those arrays.
    for (const FishVertex& v : part.vertices) {
        f.WriteBegin();
        WriteInt(f, v.boneCount);
        WriteIntArray(f, std::vector<int>(v.bones.begin(), v.bones.begin() + v.boneCount));
        WriteFloatArray(f, std::vector<float>(v.weights.begin(), v.weights.begin() + v.boneCount));
        f.WriteEnd();
    }
    f.WriteString("Triangles");
    WriteInt(f, static_cast<int>(part.triangles.size()));
    // Corners are stored as signed 16-bit numbers, so the vertex numbers of a part have to stay
    // within 32767.
    std::vector<std::int16_t> indices;
    for (const auto& t : part.triangles) {
        for (int corner : t) {
            indices.push_back(static_cast<std::int16_t>(corner));
        }
    }
    f.WriteRecord(kTypeShort + 1, indices.data(), static_cast<int>(indices.size()), 1);
    f.WriteEnd();
}

bool WriteMesh(const FishDesign& d, const FishModel& m, const std::string& path)
{
    {
        DataTextFile f;
        f.Open(path.c_str(), true, false);
        f.WriteString("oM3_");
        f.WriteString("Vesion_2.0");
        f.WriteString("Mesh");
        WriteInt(f, 2);
        // Body and fins are separate elements because they use separate materials. The names come
        // from the same functions that WriteMaterials calls, which ties the two files together.
        WriteElement(f, 0, m.body, FishBodyMaterial(d));
        WriteElement(f, 1, m.fins, FishFinMaterial(d));
    }
    return Exists(path);
}

bool WriteMaterials(const FishDesign& d, const std::string& path)
{
    {
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        WriteInt(f, 2);
        WriteInt(f, 2);
        static const char* const kMaps[5] = {"Basemap", "Envimap", "Displacemap", "BaseLightmap", "Bumpmap"};
        // The opaque body material is written first and the blended fin material second, in the
        // order of the mesh's elements. Both share the record below and differ in the name and the
        // blend flag.
        for (const bool blended : {false, true}) {
            f.WriteBegin();
            f.WriteString("Material");
            f.WriteString((blended ? FishFinMaterial(d) : FishBodyMaterial(d)).c_str());
            WriteInt(f, 0);
            WriteBool(f, false);
            WriteInt(f, 0);
            WriteFloat(f, 1.0f);
            WriteFloat(f, 0.0f);
            WriteFloat(f, 0.0f);
            WriteBool(f, false);
            WriteBool(f, blended); // the fins are drawn in the blended pass
            WriteFloat(f, 0.0f);
            WriteFloat(f, 0.0f);
            WriteBool(f, false);
            WriteBool(f, false);
            WriteBool(f, false);
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            f.WriteFloat(white, 4);
            f.WriteFloat(white, 4);
            f.WriteFloat(black, 4);
            f.WriteFloat(black, 4);
            WriteInt(f, 0);
            WriteInt(f, 0);
            for (int map = 0; map < 5; ++map) {
                f.WriteBegin();
                f.WriteString(kMaps[map]);
                // Just the first map is in use. The other four are written as a name and false,
                // with none of the fields that follow for a map in use.
                WriteBool(f, map == 0);
                if (map == 0) {
                    // Body and fins share one picture, so a kind takes one texture of the device's set.
                    f.WriteString("skin.tga");
                    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                    f.WriteFloat(kIdentity, 16);
                    WriteBool(f, false);
                    WriteBool(f, false);
                    WriteInt(f, 0);
                    WriteBool(f, false);
                }
                f.WriteEnd();
            }
            f.WriteString(""); // no material animation
            f.WriteEnd();
        }
    }
    return Exists(path);
}

// Calls f(x, y, w0, w1, w2) for every pixel whose centre lies inside the triangle (or within `grow` pixels
// of it, with the weights carried on past the edge), in a w x h picture.
template <typename F> void ScanTriangle(Vec2 a, Vec2 b, Vec2 c, int w, int h, float grow, F&& f)
{
    // This is twice the signed area, and dividing by it makes the weights positive inside for
    // either winding, with a sum of 1. For a = (0, 0), b = (4, 0), c = (0, 4) it is 16, and the
    // centre of the first pixel, (0.5, 0.5), gets the weights 0.75, 0.125 and 0.125.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // A triangle squeezed to a line covers no pixels, and dividing by its area would give useless
    // weights.
    if (std::fabs(area) < 1e-9f) {
        return;
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) - grow)));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) + grow)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) - grow)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) + grow)));
    auto edge = [](Vec2 p, Vec2 q, Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const float la = Length(c - b);
    const float lb = Length(a - c);
    const float lc = Length(b - a);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float w0 = edge(b, c, p) / area;
            const float w1 = edge(c, a, p) / area;
            const float w2 = edge(a, b, p) / area;
            // Distances outside each edge, in pixels.
            const float d0 = -w0 * std::fabs(area) / std::max(la, 1e-6f);
            const float d1 = -w1 * std::fabs(area) / std::max(lb, 1e-6f);
            const float d2 = -w2 * std::fabs(area) / std::max(lc, 1e-6f);
            // A weight times the doubled area over the edge's length is the distance from that
            // edge. In the 4 x 4 triangle above, the point (0.5, -0.5) has w2 = -0.125 and so lies
            // 0.125 * 16 / 4 = 0.5 pixels outside: taken with grow = 1.5, left out with grow = 0.
            // A centre exactly on a shared edge is visited by both triangles.
            if (d0 <= grow && d1 <= grow && d2 <= grow) {
                f(x, y, w0, w1, w2);
            }
        }
    }
}

Color Lit(const Color& c, float around, float s)
{
    // Light from the surface: bright back, shaded belly, a soft sheen along the upper flank.
    const float up = 0.5f + 0.5f * around;
    // The sheen is strongest at around = 0.45, a little above the middle of the flank, and fades
    // to half its strength from nose to tail.
    const float sheen = 0.10f * std::exp(-std::pow((around - 0.45f) / 0.22f, 2.0f)) * (1.0f - 0.5f * s);
    // The saver lights fish at 0.7 of their texture, so the skin is painted brighter.
    const float k = 1.2f * (0.52f + 0.56f * std::pow(up, 0.85f));
    // The factor k runs from 0.624 on the belly line to 1.296 on the back line, so light paint can
    // pass 1 and has to be capped. The body is opaque whatever alpha its painter returned.
    return Color{std::min(c.r * k + sheen, 1.0f), std::min(c.g * k + sheen, 1.0f),
                 std::min(c.b * k + sheen, 1.0f), 1.0f};
}

Color Eye(const FishDesign& d, float s, float z, const Color& skin)
{
    const float r = d.eyeRadius;
    // Measured in eye radii from the centre of the eye, so the limits below hold for an eye of any
    // size.
    const Vec2 p{(s - d.eyeS) / r, (z - d.eyeZ) / r};
    const float dist = Length(p);
    if (dist > 1.25f) {
        return skin;
    }
    // A dark rim round the eye socket, the iris, the pupil and a bright catch-light.
    const Color socket = Scale(skin, 0.55f);
    // The layers go from the outside in, and each covers the one before. The larger limit comes
    // first in Smoothstep, so the weight grows inward: here it is 0 at 1.25 radii, where the early
    // return ends, and 1 at 1.02.
    Color c = Mix(skin, socket, Smoothstep(1.25f, 1.02f, dist));
    const float ring = 0.5f + 0.5f * noise::Gradient(std::atan2(p.y, p.x) * 3.0f, dist * 4.0f, 77u);
    const Color iris = Mix(Scale(d.iris, 0.7f), d.iris, ring);
    c = Mix(c, iris, Smoothstep(1.02f, 0.94f, dist));
    c = Mix(c, Rgb(0.02f, 0.02f, 0.03f), Smoothstep(0.62f, 0.55f, dist));
    // The catch-light sits toward the nose and above the centre, since s grows toward the tail and
    // z upward.
    const float glint = Length(p - Vec2{-0.25f, 0.3f});
    c = Mix(c, Rgb(1.0f, 1.0f, 1.0f), 0.9f * Smoothstep(0.24f, 0.14f, glint));
    return c;
}

} // namespace

std::string FishBodyMaterial(const FishDesign& design)
{
    // The mesh and the material file both take the name from here; one spelled separately would no
    // longer find its partner.
    return design.name + "_body";
}

std::string FishFinMaterial(const FishDesign& design)
{
    return design.name + "_fins";
}

Image PaintFishSkin(const FishDesign& d, const FishModel& m, int size)
{
    Image image(size, size, Color{0.5f, 0.5f, 0.5f, 0.0f});
    const auto& cell = m.bodyCell;
    // The cell holds left, top, right and bottom as fractions of the picture. Two more rows are
    // painted on either side, and the columns run over the full width; the clamps below repeat the
    // edge colours there, so texture filtering at the border finds skin.
    const int top = static_cast<int>(std::floor(cell[1] * static_cast<float>(size))) - 2;
    const int bottom = static_cast<int>(std::ceil(cell[3] * static_cast<float>(size))) + 2;
    for (int y = std::max(top, 0); y < std::min(bottom, size); ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        const float side = std::clamp((v - cell[1]) / (cell[3] - cell[1]), 0.0f, 1.0f);
        // Equal steps down the cell are equal angles round the body: its top row is the back line
        // (1), its middle the flank (0) and its bottom row the belly line (-1).
        const float around = std::cos(kPi * side);
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float s = d.bodyEnd * std::clamp((u - cell[0]) / (cell[2] - cell[0]), 0.0f, 1.0f);
            // The station is looked up slightly inside both ends of the body, while the painter
            // still gets the unclamped s.
            const BodyStation b = BodyAt(d, std::clamp(s, 0.002f, d.bodyEnd - 0.002f));
            // Centre and half height turn the cosine into a height in the side view. With top =
            // 0.12 and bottom = -0.08 they are 0.02 and 0.10, so around = 0.5 lies at z = 0.07.
            const float zc = 0.5f * (b.top + b.bottom);
            const float h = 0.5f * (b.top - b.bottom);
            SkinPoint p;
            p.s = s;
            p.z = zc + h * around;
            p.around = around;
            p.height = 0.5f + 0.5f * around;
            Color c = d.skin(p);
            // The edge of the gill cover: a soft shadow line curving back across the flank.
            const float gill = d.eyeS + 2.4f * d.eyeRadius + 0.02f;
            // The shadow line bows toward the tail at mid-flank. With eyeS = 0.1 and eyeRadius =
            // 0.03, gill is 0.192 and the bow reaches 0.222 on the flank. The darkening is at most
            // 12 percent and fades out toward back and belly.
            const float line = gill + 0.03f * (1.0f - around * around) - s;
            if (std::fabs(around) < 0.92f) {
                c = Scale(c, 1.0f - 0.12f * Smoothstep(0.01f, 0.0f, std::fabs(line + 0.004f)) *
                                        (1.0f - around * around));
            }
            // Rows of scales: a faint scallop, lighter at each scale's free edge.
            const float scale = 0.018f;
            // Each row is shifted by half a scale against the one below, like bricks; two rows up
            // the shift is a whole scale and the pattern repeats. Floor keeps the rows even for
            // negative z as well.
            const float row = std::floor(p.z / scale);
            const float fs = s / scale + 0.5f * row;
            const float f = fs - std::floor(fs);
            const float g = p.z / scale - row - 0.5f;
            // The g term curves the scale's edge. At the borders of a row g * g is 0.25, which
            // adds 0.15, so the light part starts that much earlier than in the middle of the row.
            const float scallop = Smoothstep(0.55f, 0.95f, f + 0.6f * g * g);
            // The head in front of the gill line stays free of scales.
            if (s > gill) {
                c = Scale(c, 0.975f + 0.04f * scallop);
            }
            // The eye goes on after scales and gill line so that it covers them, and the lighting
            // last so that it shades the eye as well.
            c = Eye(d, s, p.z, c);
            image.Set(x, y, Lit(c, around, s));
        }
    }

    // Fins: every triangle painted in its cell, with the position on the fin carried across it.
    const FishPart& fins = m.fins;
    for (const auto& t : fins.triangles) {
        const FishVertex& a = fins.vertices[static_cast<std::size_t>(t[0])];
        const FishVertex& b = fins.vertices[static_cast<std::size_t>(t[1])];
        const FishVertex& c = fins.vertices[static_cast<std::size_t>(t[2])];
        const float px = static_cast<float>(size);
        // The fin number in the vertex is a position in d.fins, so the model has to be the one
        // built from this design. The first corner decides for the whole triangle.
        const FinKind kind = d.fins[static_cast<std::size_t>(a.fin)].kind;
        // The triangle is scanned in texture pixels and grown by 1.5 of them, so filtering at its
        // border reads fin colour instead of the empty background.
        ScanTriangle(Vec2{a.u * px, a.v * px}, Vec2{b.u * px, b.v * px}, Vec2{c.u * px, c.v * px}, size, size,
                     1.5f, [&](int x, int y, float w0, float w1, float w2) {
                         FinPoint p;
                         p.kind = kind;
                         // In the grown margin the weights run past the corners, so the position
                         // is held at the fin's ends. Below, out is held at the base but may pass
                         // 1: the fade then gives alpha 0. At out = 0.93, halfway through the
                         // fade, the alpha is halved.
                         p.along = std::clamp(w0 * a.along + w1 * b.along + w2 * c.along, 0.0f, 1.0f);
                         p.out = std::max(w0 * a.out + w1 * b.out + w2 * c.out, 0.0f);
                         p.p = a.plane * w0 + b.plane * w1 + c.plane * w2;
                         Color col = d.fin(p);
                         // The outer edge thins to nothing, so the sheet's border never shows as a line.
                         col.a *= Smoothstep(1.0f, 0.86f, p.out);
                         image.Set(x, y, col);
                     });
    }
    // Bleeding works on the finished picture, so it comes after the last fin has set its alpha.
    image.BleedColours(4);
    return image;
}

Image PaintFishPicture(const FishModel& m, const Image& skin, int width, int height)
{
    // The scene is drawn three times as large each way, 318 x 174 for a picture of 106 x 58, and
    // averaged down at the end to smooth the edges.
    constexpr int kSuper = 3;
    const int w = width * kSuper;
    const int h = height * kSuper;
    // Frame the fish's side view with a margin.
    float minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const FishPart* part : {&m.body, &m.fins}) {
        for (const FishVertex& v : part->vertices) {
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
            minZ = std::min(minZ, v.position.z);
            maxZ = std::max(maxZ, v.position.z);
        }
    }
    // The smaller of the two scales is used for both axes, so the fish fits without being
    // distorted. A fish 10 long and 3 high gives about 27.3 from the width and 53.4 from the
    // height; the width decides, and the fish is 273 of the 318 pixels long.
    const float scale = std::min(0.86f * static_cast<float>(w) / (maxY - minY),
                                 0.92f * static_cast<float>(h) / (maxZ - minZ));
    const float cy = 0.5f * (minY + maxY);
    const float cz = 0.5f * (minZ + maxZ);
    auto project = [&](Vec3 p) {
        // The model's y runs to the right, which puts the nose there, and z is turned over because
        // rows count downward.
        return Vec2{0.5f * static_cast<float>(w) + (p.y - cy) * scale,
                    0.5f * static_cast<float>(h) - (p.z - cz) * scale};
    };
    Image picture(w, h);
    for (int y = 0; y < h; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(h - 1);
        for (int x = 0; x < w; ++x) {
            const float glow =
                0.08f *
                std::exp(-std::pow((static_cast<float>(x) / static_cast<float>(w) - 0.35f) / 0.4f, 2.0f));
            picture.Set(x, y,
                        Mix(Rgb(0.16f + glow, 0.45f + glow, 0.62f + glow), Rgb(0.03f, 0.16f, 0.30f), t));
        }
    }
    // Depth is the model's x, and the start value lies behind any point of the fish, so the first
    // surface drawn at a pixel passes the test.
    std::vector<float> depth(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -1e9f);
    const float sw = static_cast<float>(skin.Width());
    const float sh = static_cast<float>(skin.Height());
    // The viewer looks from +x: nearer points have a greater x. The body first, depth-tested; then the fin
    // triangles far to near, blended and tested against the body.
    auto draw = [&](const FishPart& part, const std::vector<std::array<int, 3>>& triangles, bool blend) {
        for (const auto& t : triangles) {
            const FishVertex& a = part.vertices[static_cast<std::size_t>(t[0])];
            const FishVertex& b = part.vertices[static_cast<std::size_t>(t[1])];
            const FishVertex& c = part.vertices[static_cast<std::size_t>(t[2])];
            ScanTriangle(project(a.position), project(b.position), project(c.position), w, h, 0.0f,
                         [&](int x, int y, float w0, float w1, float w2) {
                             const float z = w0 * a.position.x + w1 * b.position.x + w2 * c.position.x;
                             float& stored = depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                                   static_cast<std::size_t>(x)];
                             if (z < stored) {
                                 return;
                             }
                             const float u = (w0 * a.u + w1 * b.u + w2 * c.u) * sw;
                             const float v = (w0 * a.v + w1 * b.v + w2 * c.v) * sh;
                             const Color texel = skin.Sample(u, v, false);
                             if (blend) {
                                 // Fins leave the depth untouched, so a fin behind another still
                                 // shows through it, while fin pixels behind the body are dropped
                                 // by the test above.
                                 picture.BlendOver(x, y, Color{texel.r, texel.g, texel.b, 1.0f}, texel.a);
                             } else {
                                 stored = z;
                                 picture.Set(x, y, Color{texel.r, texel.g, texel.b, 1.0f});
                             }
                         });
        }
    };
    draw(m.body, m.body.triangles, false);
    // A copy is sorted, as the model's own triangle order must stay as it was. The sum of the
    // three x values orders the triangles just as their mean would, and the smallest, farthest
    // from the viewer, comes first.
    std::vector<std::array<int, 3>> finTriangles = m.fins.triangles;
    std::sort(finTriangles.begin(), finTriangles.end(), [&](const auto& p, const auto& q) {
        auto centre = [&](const auto& t) {
            return m.fins.vertices[static_cast<std::size_t>(t[0])].position.x +
                   m.fins.vertices[static_cast<std::size_t>(t[1])].position.x +
                   m.fins.vertices[static_cast<std::size_t>(t[2])].position.x;
        };
        return centre(p) < centre(q);
    });
    // The fins need the body's colours to blend with and its depth to be tested against, so this
    // call has to be the second.
    draw(m.fins, finTriangles, true);

    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color sum{0.0f, 0.0f, 0.0f, 0.0f};
            for (int j = 0; j < kSuper; ++j) {
                for (int i = 0; i < kSuper; ++i) {
                    const Color c = picture.At(x * kSuper + i, y * kSuper + j);
                    sum = Color{sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0f};
                }
            }
            // The nine samples of a pixel are averaged: a white fin edge covering four of them on
            // black gives 4/9, about 0.44.
            const float k = 1.0f / static_cast<float>(kSuper * kSuper);
            out.Set(x, y, Color{sum.r * k, sum.g * k, sum.b * k, 1.0f});
        }
    }
    return out;
}

// The folder has to exist already. Everything below is written from this one model; building it
// anew for a single file is only harmless while the builder gives the same result.
bool WriteFishFiles(const FishDesign& design, const std::string& folder)
{
    const FishModel model = BuildFishModel(design);
    const std::string base = folder + "/";
    bool ok = WriteSkeleton(model, base + "fish.ob3");
    // The call stands to the left of && so that it runs even when an earlier file failed. All
    // files are attempted, and one failure is enough to make the result false.
    ok = WriteAnimation(model.swim, base + "fish_swim.oa3") && ok;
    ok = WriteAnimation(model.left, base + "left.oa3") && ok;
    ok = WriteAnimation(model.right, base + "right.oa3") && ok;
    ok = WriteMesh(design, model, base + "fish.om3") && ok;
    ok = WriteMaterials(design, base + "fish.Material") && ok;
    const Image skin = PaintFishSkin(design, model, kSkinSize);
    // The seed comes from the kind's name and not from the folder, so the dither is the same in
    // the program folder and in a scratch folder. The picture below has a seed of its own.
    const std::uint32_t seed = static_cast<std::uint32_t>(Random::HashName(design.name + "/skin.tga"));
    ok = WriteTga(base + "skin.tga", skin.Width(), skin.Height(), 4, skin.ToBytes(4, seed)) && ok;
    const Image picture = PaintFishPicture(model, skin, kPictureWidth, kPictureHeight);
    const std::uint32_t pictureSeed = static_cast<std::uint32_t>(Random::HashName(design.name + "/fish.bmp"));
    ok =
        WriteBmp(base + "fish.bmp", picture.Width(), picture.Height(), picture.ToBytes(3, pictureSeed)) && ok;
    return ok;
}
