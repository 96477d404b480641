// The three default scenes, each described once as figures on its planes; the blocking quads, obstacle
// boxes and bounds of scene.akw are derived from the same figures.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Painter.h"
#include "Random.h"
#include "SceneDesign.h"

namespace {

// Every scene uses the same depths, so the camera framing is the same: fish swim between z 6 and 18, the
// middle plane stands at depth 10 and the back plane at 16.
constexpr float kNear = 6.0f;
constexpr float kFar = 18.0f;
// Used for the blocking quads and obstacle boxes, not for the painting: the planes are drawn
// orthographically, so changing this depth moves what hides fish without moving the picture. The
// quads stay lined up because QuadAt scales them by the same depth.
constexpr float kMiddleDepth = 10.0f;
constexpr float kBackDepth = 16.0f;
// Images: 2048 pixels across the view and 1024 up it, so a full plane is 2048 x 1024, sharp on a
// 2560 x 1440 screen. Every size is a power of two: the texture loader would otherwise stretch an image to
// the next one up, four times the memory for nothing.
constexpr float kPixelsPerUnitX = 2048.0f / 800.0f;
// The two densities differ, about 2.56 pixels per unit across and 1.72 up, so texels are not
// square in view units. Image sizes must therefore be worked out per axis.
constexpr float kPixelsPerUnitY = 1024.0f / 596.0f;

// The power of two nearest above 0.8 x pixels: a plane keeps at least four fifths of the full density.
int TextureSize(float pixels)
{
    // The result is at least 64, even for a zero or negative size. A full-width plane asks for
    // 2048 pixels, 0.8 of that is 1638.4, and the loop stops at 2048. A see-through plane with its
    // bottom margin is 628 units high, about 1079 pixels; 0.8 of that is 863, so it gets 1024 and
    // not 2048.
    int size = 64;
    while (static_cast<float>(size) < 0.8f * pixels) {
        size *= 2;
    }
    return size;
}
const Rect kFullView{-400.0f, -298.0f, 400.0f, 298.0f};
// Puts 32 units of image below the bottom of the view. PaintPlane clears the part under -300,
// which leaves 30 units of transparent rows, about 49 of the 1024 rows in a full-height plane.
constexpr float kMarginBottom = -330.0f;

// Turns a rectangle of the painted view into the world quad that covers it at depth z. The corners
// run lower left, lower right, upper right, upper left; AddLayerFromRocks relies on this order
// when it reads entries 0, 1, 4 and 5 as a box's minimum and maximum. At depth 10 the view's edge
// at x = -400 becomes about -5.77.
std::array<float, 8> QuadAt(const Rect& r, float z)
{
    const float l = camera::WorldX(r.left, z);
    const float rt = camera::WorldX(r.right, z);
    const float b = camera::WorldY(r.bottom, z);
    const float t = camera::WorldY(r.top, z);
    return {l, b, rt, b, rt, t, l, t};
}

// Builds a still plane with a mesh of one cell; MakeSway turns it into a moving one afterwards.
// The material name also names the image and the object file, so it must be unique within a scene
// or one plane's files overwrite another's. `paint` is only stored here and runs later, when
// PaintPlane calls it, so it must own or share whatever it draws.
PlaneDesign MakePlane(std::string object, std::string material, int list, const Rect& area,
                      std::function<void(Canvas&)> paint)
{
    PlaneDesign p;
    p.object = std::move(object);
    // The image name must be formed before the next line moves `material` away.
    p.image = material + ".png";
    p.material = std::move(material);
    p.list = list;
    p.area = area;
    // A see-through plane that reaches the bottom of the view gets a clear margin below it: a repeating
    // sampler (and its smaller mip levels) blends a texture's top edge with its bottom rows, and an opaque
    // bottom would show as a line along the top.
    if (list > 0 && area.bottom <= -298.0f) {
        // The test reads the caller's rectangle but the change goes to the plane's own area, so
        // the sizes below include the margin. A plane that ends higher, such as the whips at -250,
        // keeps its rectangle, and so does every plane of list 0.
        p.area.bottom = kMarginBottom;
    }
    p.width = TextureSize((p.area.right - p.area.left) * kPixelsPerUnitX);
    p.height = TextureSize((p.area.top - p.area.bottom) * kPixelsPerUnitY);
    p.paint = std::move(paint);
    return p;
}

// Call this before the plane is pushed into the scene, because push_back stores a copy. `base`
// must lie below the plane's top, since SwayFrame divides by the distance between them. With 24 x
// 12 cells on a 2048 x 1024 image each cell is about 85 texels square, which MakePlaneMesh splits
// evenly by 3 both ways.
void MakeSway(PlaneDesign& p, float amplitude, float base)
{
    p.animated = true;
    p.swayAmplitude = amplitude;
    p.swayBase = base;
    p.columns = 24;
    p.rows = 12;
}

// The figures of one painted plane, kept so that quads and boxes can be taken from them.
struct Figures {
    std::vector<Rock> rocks;
    std::vector<BranchCoral> branches;
    std::vector<SeaFan> fans;
    std::vector<TubeSponges> sponges;
    std::vector<Blade> blades;
    std::vector<Kelp> kelps;
    std::vector<StemPlant> stems;
};

// Sets the figures that every rock needs and leaves pattern, encrustation and flatBottom at the
// defaults of Rock. Callers change those on the returned rock before they store it, because the
// lists hold copies.
Rock MakeRock(Vec2 centre, Vec2 radius, Color base, Color mottle, std::uint32_t seed)
{
    Rock r;
    r.centre = centre;
    r.radius = radius;
    r.base = base;
    r.mottle = mottle;
    r.seed = seed;
    return r;
}

// Appends to the layer and to the scene's boxes without clearing either, so it can be called for
// several groups of rocks. layer.z must be set first, as both quads and boxes take their depth
// from it. A null `bank` adds no ground quad, and an empty rock list adds nothing for rocks.
void AddLayerFromRocks(SceneDesign& scene, LayerDesign& layer, const std::vector<Rock>& rocks,
                       const Bank* bank, bool boxes)
{
    for (const Rock& r : rocks) {
        const Rect box = r.InnerBox();
        layer.quads.push_back(QuadAt(box, layer.z));
        if (boxes) {
            const std::array<float, 8> q = QuadAt(box, layer.z);
            // Entries 0 and 1 of the quad are its lower left corner, 4 and 5 its upper right,
            // which gives the box's minimum and maximum. The box is 1.6 units deep around the
            // layer: from 9.2 to 10.8 for the middle plane, well within the fish's range of 6 to
            // 18.
            scene.boxes.push_back(BoxDesign{{q[0], q[1], layer.z - 0.8f, q[4], q[5], layer.z + 0.8f}});
        }
    }
    if (bank != nullptr) {
        // The quad is flat on top while the bank is uneven, so one height has to serve the full
        // width. The 6 view units taken off come to about 0.12 world units at depth 10. The bank
        // gets this quad but no obstacle box.
        const float top = bank->LowestTop(-400.0f, 400.0f) - 6.0f;
        layer.quads.push_back(QuadAt(Rect{-400.0f, -298.0f, 400.0f, top}, layer.z));
    }
}

// Gives each scene the same swimming space, food floor, bubble heights and water surface. The
// figures are chosen in view units, where they can be compared with the painting, and converted at
// the depth where each one applies.
void SetBounds(SceneDesign& scene)
{
    // The bounds pair a near and a far value because the view widens with depth: the left limit is
    // about -2.86 at z = 6 and -9.09 at z = 18. The order of the eight values is the one
    // SceneDesign declares, and they are written to scene.akw in that order.
    scene.depthRange = {kNear, kFar};
    // Inside the view at both ends of the range, above the sand and below the surface.
    scene.bounds = {camera::WorldX(-330.0f, kNear), camera::WorldX(-350.0f, kFar),
                    camera::WorldX(330.0f, kNear),  camera::WorldX(350.0f, kFar),
                    camera::WorldY(-150.0f, kNear), camera::WorldY(-140.0f, kFar),
                    camera::WorldY(215.0f, kNear),  camera::WorldY(215.0f, kFar)};
    // Food sinks at depth 7.5 and vanishes where the sand of the middle plane would hide it.
    scene.floorHeight = camera::WorldY(-205.0f, 7.5f);
    // Bubbles of mode 0 start at f * h0 - 1 for a depth of 15 f; mode 1 at depth 20; mode 2 at depth 15.
    scene.bubbleHeights = {camera::WorldY(-185.0f, 15.0f), camera::WorldY(-200.0f, 20.0f),
                           camera::WorldY(-190.0f, 15.0f)};
    // The surface is seen from below: 10 units in front of the viewer up to 34, rising towards the back. Its
    // near edge, where the caustic light on it is still bright, stays above the top of the view in every
    // trough of the ripples (they reach 0.16 below the grid's height; the view's top at depth 10 is at
    // 5.77), so that edge is never a seam across the picture; the light fades out towards the back.
    scene.water = {44.0f, 24.0f, 6.1f, 9.0f};
}

// ---------------------------------------------------------------------------------------------- coral reef

// The reef, and its shallow variant the lagoon: brighter, greener water over the same kind of bed.
SceneDesign MakeCoralReef(bool lagoon)
{
    SceneDesign scene;
    // This name also starts the file names of the model, light and material files that
    // WriteSceneFiles writes.
    scene.name = lagoon ? "Lagoon" : "CoralReef";
    scene.light = Rgb(0.86f, 0.95f, 1.0f);
    SetBounds(scene);
    // One haze colour is used for the whole scene, so the planes look as if they stand in the same
    // water. The second figure of each Look falls from back to front, here 0.45, 0.2 and 0.06.
    const Color haze = lagoon ? Rgb(0.30f, 0.66f, 0.66f) : Rgb(0.17f, 0.52f, 0.68f);

    WaterStyle water;
    water.top = lagoon ? Rgb(0.70f, 0.95f, 0.90f) : Rgb(0.52f, 0.86f, 0.92f);
    water.middle = lagoon ? Rgb(0.30f, 0.72f, 0.72f) : Rgb(0.16f, 0.56f, 0.74f);
    water.deep = lagoon ? Rgb(0.14f, 0.48f, 0.54f) : Rgb(0.07f, 0.32f, 0.52f);
    water.glow = Rgb(0.88f, 0.98f, 1.0f);
    water.alpha = 0.6f;
    water.seed = 101;
    FloorStyle floor;
    floor.horizonY = -95.0f;
    floor.nearColour = Rgb(0.86f, 0.80f, 0.66f);
    floor.farColour = Rgb(0.55f, 0.70f, 0.72f);
    floor.haze = haze;
    floor.seed = 102;
    Ridge far;
    far.baseY = -55.0f;
    far.amplitude = 30.0f;
    far.colour = Rgb(0.30f, 0.45f, 0.55f);
    far.hazeAmount = 0.72f;
    far.seed = 103;
    Ridge nearRidge;
    nearRidge.baseY = -88.0f;
    nearRidge.amplitude = 34.0f;
    nearRidge.wavelength = 170.0f;
    nearRidge.colour = Rgb(0.50f, 0.42f, 0.42f);
    nearRidge.hazeAmount = 0.5f;
    nearRidge.seed = 104;
    // The figures are held by shared_ptr because the paint function outlives this call and
    // PlaneDesign gets copied: each copy of the lambda then shares one list. Plain values such as
    // `water` and `floor` are copied into the lambda when it is made, so later changes to them
    // would not reach the painting.
    auto backRocks = std::make_shared<std::vector<Rock>>();
    {
        Random random(lagoon ? "Lagoon back" : "CoralReef back");
        for (int i = 0; i < 7; ++i) {
            // Each rock gets its own slot of 100 units and a random place within its middle part,
            // which keeps the row uneven without heaps or gaps. The first lands between -330 and
            // -270, the last between 270 and 330.
            const float x = -350.0f + 700.0f * (static_cast<float>(i) + random.Range(0.2f, 0.8f)) / 7.0f;
            Rock r = MakeRock({x, random.Range(-118.0f, -92.0f)},
                              {random.Range(24.0f, 60.0f), random.Range(16.0f, 36.0f)},
                              Rgb(0.62f, 0.52f, 0.42f), Rgb(0.52f, 0.48f, 0.50f), random.Seed());
            r.pattern = i % 2 == 0 ? RockPattern::Brain : RockPattern::Plain;
            backRocks->push_back(r);
        }
    }
    const Look backLook{haze, 0.45f, 1.0f};
    // Painted from far to near, since each step covers the ones before it: water, the two ridges,
    // the floor, then the rocks standing on it. List 0 makes this the opaque back plane, which
    // gets no margin and keeps its whole mesh.
    scene.planes.push_back(MakePlane("plane_1_back", "reef_back", 0, kFullView, [=](Canvas& c) {
        PaintWater(c, water);
        PaintRidge(c, far, haze);
        PaintRidge(c, nearRidge, haze);
        PaintFloor(c, floor);
        for (const Rock& r : *backRocks) {
            PaintRock(c, r, backLook);
        }
    }));

    // The middle plane: a sand bank with coral heads, a sea fan and sponges, and swaying sea whips behind.
    Bank bank;
    bank.topY = -218.0f;
    bank.amplitude = 22.0f;
    bank.wavelength = 220.0f;
    bank.colour = Rgb(0.84f, 0.79f, 0.66f);
    bank.shadow = Rgb(0.56f, 0.60f, 0.58f);
    bank.seed = 111;
    auto mid = std::make_shared<Figures>();
    {
        Rock big = MakeRock({-300.0f, -175.0f}, {95.0f, 72.0f}, Rgb(0.58f, 0.50f, 0.44f),
                            Rgb(0.46f, 0.42f, 0.44f), 112);
        big.encrust = Rgb(0.82f, 0.46f, 0.56f);
        big.encrustAmount = 0.7f;
        Rock brain = MakeRock({-168.0f, -205.0f}, {56.0f, 40.0f}, Rgb(0.80f, 0.64f, 0.38f),
                              Rgb(0.66f, 0.52f, 0.30f), 113);
        brain.pattern = RockPattern::Brain;
        brain.flatBottom = 0.55f;
        Rock right = MakeRock({318.0f, -182.0f}, {100.0f, 80.0f}, Rgb(0.55f, 0.52f, 0.46f),
                              Rgb(0.44f, 0.46f, 0.40f), 114);
        right.encrust = Rgb(0.50f, 0.62f, 0.34f);
        right.encrustAmount = 0.6f;
        right.pattern = RockPattern::Porous;
        Rock brain2 = MakeRock({228.0f, -222.0f}, {42.0f, 28.0f}, Rgb(0.72f, 0.70f, 0.42f),
                               Rgb(0.58f, 0.60f, 0.36f), 115);
        brain2.pattern = RockPattern::Brain;
        brain2.flatBottom = 0.5f;
        // The order is also the painting order, so later rocks cover earlier ones where they meet.
        // `brain` overlaps the right side of `big` between -224 and -205, and `brain2` stands in
        // front of `right`.
        mid->rocks = {big, brain, right, brain2};
        BranchCoral staghorn;
        staghorn.base = {-62.0f, -222.0f};
        staghorn.height = 160.0f;
        staghorn.thickness = 8.5f;
        staghorn.spread = 0.48f;
        staghorn.root = Rgb(0.55f, 0.40f, 0.46f);
        staghorn.tip = Rgb(0.95f, 0.76f, 0.82f);
        staghorn.seed = 116;
        // Of the values set for the staghorn, this copy keeps only the spread; base, height,
        // thickness, colours and seed are replaced below. A new property set on the staghorn above
        // passes to this coral too unless it is overridden.
        BranchCoral small = staghorn;
        small.base = {20.0f, -226.0f};
        small.height = 90.0f;
        small.thickness = 6.0f;
        small.depth = 4;
        small.root = Rgb(0.40f, 0.50f, 0.62f);
        small.tip = Rgb(0.70f, 0.88f, 0.95f);
        small.seed = 117;
        mid->branches = {staghorn, small};
        SeaFan fan;
        fan.base = {110.0f, -220.0f};
        fan.height = 175.0f;
        fan.width = 170.0f;
        fan.colour = Rgb(0.66f, 0.30f, 0.56f);
        fan.seed = 118;
        mid->fans = {fan};
        TubeSponges tubes;
        tubes.base = {180.0f, -224.0f};
        tubes.height = 96.0f;
        tubes.radius = 10.0f;
        tubes.count = 4;
        tubes.colour = Rgb(0.88f, 0.66f, 0.26f);
        tubes.seed = 119;
        mid->sponges = {tubes};
    }
    const Look midLook{haze, 0.2f, 1.0f};
    auto whips = std::make_shared<std::vector<Blade>>();
    {
        // The stream has its own name, so changes to the back rocks leave the whips as they are.
        // Within the loop every draw advances the stream: adding, removing or reordering one
        // changes all the whips that follow.
        Random random(lagoon ? "Lagoon whips" : "CoralReef whips");
        for (int i = 0; i < 16; ++i) {
            Blade b;
            b.base = {random.Range(-380.0f, 380.0f), random.Range(-230.0f, -210.0f)};
            // The highest base, -210, plus the greatest length, 220, reaches 10, which is the top
            // of the plane's rectangle below. Longer whips need a higher rectangle, because the
            // image holds nothing beyond it.
            b.length = random.Range(110.0f, 220.0f);
            b.width = random.Range(5.0f, 8.0f);
            b.lean = random.Range(-0.3f, 0.3f);
            b.bend = random.Range(-0.25f, 0.25f);
            // Every third whip, starting with the first, is yellowish: 6 of the 16, against 10 red
            // ones.
            const bool red = i % 3 != 0;
            b.root = red ? Rgb(0.62f, 0.26f, 0.18f) : Rgb(0.50f, 0.42f, 0.20f);
            b.tip = red ? Rgb(0.95f, 0.55f, 0.36f) : Rgb(0.86f, 0.78f, 0.45f);
            b.alpha = 1.0f;
            b.seed = random.Seed();
            whips->push_back(b);
        }
    }
    // Pushed before the reef plane of the same list, so the bank and coral heads are drawn over
    // the feet of the whips.
    PlaneDesign whipPlane =
        MakePlane("plane_2_whips", "reef_whips", 1, Rect{-400.0f, -250.0f, 400.0f, 10.0f}, [=](Canvas& c) {
            for (const Blade& b : *whips) {
                PaintBlade(c, b, midLook);
            }
        });
    // SwayFrame holds the mesh still below -225 and weights the travel by height above it. At the
    // plane's top the weight is 1; halfway up it is 0.5 x 0.5 x 1.25 = 0.3125, so an amplitude of
    // 9 becomes about 2.8 units there.
    MakeSway(whipPlane, 9.0f, -225.0f);
    scene.planes.push_back(whipPlane);
    scene.planes.push_back(MakePlane("plane_2_reef", "reef_middle", 1, kFullView, [=](Canvas& c) {
        PaintBank(c, bank, midLook);
        // All shadows are laid on the bank before any coral or rock is painted, so none darkens a
        // neighbour. Each is centred on the line where the rock is cut off: for `brain` that is
        // -205 - 40 x 0.55 = -227. The shift of 12 puts it slightly to the right.
        for (const Rock& r : mid->rocks) {
            PaintShadow(c, {r.centre.x + 12.0f, r.centre.y - r.radius.y * r.flatBottom},
                        {r.radius.x * 1.1f, 14.0f}, 0.5f);
        }
        for (const SeaFan& f : mid->fans) {
            PaintSeaFan(c, f, midLook);
        }
        for (const BranchCoral& b : mid->branches) {
            PaintBranchCoral(c, b, midLook);
        }
        for (const TubeSponges& s : mid->sponges) {
            PaintTubeSponges(c, s, midLook);
        }
        // The rocks come last and cover the coral, fan and sponges wherever they overlap.
        for (const Rock& r : mid->rocks) {
            PaintRock(c, r, midLook);
        }
    }));

    // The front plane: dark rocks and coral in the two lower corners, and sea grass that sways.
    Bank frontBank;
    frontBank.topY = -282.0f;
    frontBank.amplitude = 8.0f;
    frontBank.colour = Rgb(0.80f, 0.74f, 0.60f);
    frontBank.shadow = Rgb(0.45f, 0.45f, 0.42f);
    frontBank.seed = 121;
    auto front = std::make_shared<std::vector<Rock>>();
    {
        Rock left = MakeRock({-360.0f, -262.0f}, {150.0f, 95.0f}, Rgb(0.42f, 0.38f, 0.36f),
                             Rgb(0.34f, 0.33f, 0.36f), 122);
        left.encrust = Rgb(0.70f, 0.36f, 0.44f);
        left.encrustAmount = 0.6f;
        left.flatBottom = 0.45f;
        Rock brain = MakeRock({-205.0f, -288.0f}, {70.0f, 42.0f}, Rgb(0.70f, 0.58f, 0.36f),
                              Rgb(0.56f, 0.46f, 0.28f), 123);
        brain.pattern = RockPattern::Brain;
        brain.flatBottom = 0.25f;
        Rock right = MakeRock({372.0f, -248.0f}, {135.0f, 105.0f}, Rgb(0.40f, 0.40f, 0.38f),
                              Rgb(0.32f, 0.35f, 0.33f), 124);
        right.encrust = Rgb(0.45f, 0.55f, 0.32f);
        right.encrustAmount = 0.5f;
        right.pattern = RockPattern::Porous;
        right.flatBottom = 0.5f;
        *front = {left, brain, right};
    }
    const Look frontLook{haze, 0.06f, 0.92f};
    scene.planes.push_back(
        MakePlane("plane_3_rocks", "reef_front", 2, Rect{-400.0f, -298.0f, 400.0f, -130.0f}, [=](Canvas& c) {
            PaintBank(c, frontBank, frontLook);
            for (const Rock& r : *front) {
                PaintRock(c, r, frontLook);
            }
        }));
    auto grass = std::make_shared<std::vector<Blade>>();
    {
        Random random(lagoon ? "Lagoon grass" : "CoralReef grass");
        for (int i = 0; i < 40; ++i) {
            Blade b;
            // The first 22 blades stand on the left and the other 18 on the right, which leaves
            // the middle of the view open.
            const bool left = i < 22;
            b.base = {left ? random.Range(-300.0f, -120.0f) : random.Range(190.0f, 330.0f),
                      random.Range(-300.0f, -285.0f)};
            // The longest blade from the highest base ends at -285 + 130 = -155, just under the
            // grass plane's top of -150.
            b.length = random.Range(60.0f, 130.0f);
            b.width = random.Range(5.0f, 8.0f);
            b.lean = random.Range(-0.35f, 0.35f);
            b.bend = random.Range(-0.3f, 0.3f);
            b.root = Rgb(0.22f, 0.36f, 0.16f);
            b.tip = Rgb(0.55f, 0.72f, 0.30f);
            b.alpha = 0.97f;
            b.seed = random.Seed();
            grass->push_back(b);
        }
        // Two anemones among the grass: crowns of short, plump tentacles.
        static constexpr float kAnemones[2][3] = {{-70.0f, -276.0f, 0.0f}, {130.0f, -282.0f, 1.0f}};
        // Each entry holds the x and y of the crown and a selector for its colours: 0 gives pink,
        // 1 orange. The tentacles join the grass list, so they are painted after the grass and
        // sway with the same plane.
        for (const auto& a : kAnemones) {
            for (int i = 0; i < 34; ++i) {
                Blade t;
                // Runs evenly from -1.3 to 1.3 over the 34 tentacles; dividing by 33 makes both
                // ends exact. It fans the crown out: the bases spread 15.6 units to either side,
                // the outer ones lean up to about 1 outwards, and their length shrinks to 0.675 of
                // the middle ones.
                const float spread = (static_cast<float>(i) / 33.0f - 0.5f) * 2.6f;
                t.base = {a[0] + spread * 12.0f, a[1] + random.Range(-3.0f, 3.0f)};
                t.length = random.Range(48.0f, 66.0f) * (1.0f - 0.25f * std::fabs(spread));
                t.width = random.Range(9.0f, 11.0f);
                t.lean = spread * 0.75f + random.Range(-0.1f, 0.1f);
                t.bend = random.Range(-0.2f, 0.2f);
                t.root = a[2] > 0.5f ? Rgb(0.75f, 0.38f, 0.22f) : Rgb(0.66f, 0.30f, 0.48f);
                t.tip = a[2] > 0.5f ? Rgb(1.0f, 0.78f, 0.52f) : Rgb(0.98f, 0.70f, 0.86f);
                t.alpha = 1.0f;
                t.seed = random.Seed();
                grass->push_back(t);
            }
        }
    }
    // Pushed after the front rocks so the grass is drawn before them in the view. Its rectangle
    // starts at the view's bottom and so gets the clear margin.
    PlaneDesign grassPlane =
        MakePlane("plane_3_grass", "reef_grass", 2, Rect{-400.0f, -298.0f, 400.0f, -150.0f}, [=](Canvas& c) {
            for (const Blade& b : *grass) {
                PaintBlade(c, b, frontLook);
            }
        });
    MakeSway(grassPlane, 7.0f, -292.0f);
    scene.planes.push_back(grassPlane);

    // Takes the quads and boxes from the same figures that are painted, so moving a rock in `mid`
    // moves its obstacle too. Corals, fans, sponges and whips add neither. The bank is passed
    // unchanged from the one the paint function copied; altering it in between would separate the
    // picture from its quad.
    LayerDesign middle{kMiddleDepth, {}};
    AddLayerFromRocks(scene, middle, mid->rocks, &bank, true);
    LayerDesign back{kBackDepth, {}};
    // The back floor is covered by a single quad whose top lies 25 units below the painted
    // horizon, at -120 here, or about -3.7 in world units at depth 16.
    back.quads.push_back(QuadAt(Rect{-400.0f, -298.0f, 400.0f, floor.horizonY - 25.0f}, kBackDepth));
    // The middle layer must precede the back one, because the list runs nearest first. The front
    // planes have no layer.
    scene.layers = {middle, back};
    return scene;
}

// --------------------------------------------------------------------------------------------- kelp forest

SceneDesign MakeKelpForest()
{
    SceneDesign scene;
    scene.name = "KelpForest";
    scene.light = Rgb(0.88f, 1.0f, 0.92f);
    SetBounds(scene);
    const Color haze = Rgb(0.14f, 0.40f, 0.38f);

    WaterStyle water;
    water.top = Rgb(0.52f, 0.80f, 0.68f);
    water.middle = Rgb(0.15f, 0.45f, 0.42f);
    water.deep = Rgb(0.05f, 0.22f, 0.24f);
    water.glow = Rgb(0.86f, 1.0f, 0.88f);
    water.alpha = 0.6f;
    water.shafts = 9;
    water.shaftStrength = 0.2f;
    water.seed = 201;
    Ridge rocks;
    rocks.baseY = -92.0f;
    rocks.amplitude = 26.0f;
    rocks.wavelength = 140.0f;
    rocks.colour = Rgb(0.36f, 0.36f, 0.34f);
    rocks.hazeAmount = 0.55f;
    rocks.seed = 203;
    FloorStyle floor;
    floor.horizonY = -100.0f;
    floor.nearColour = Rgb(0.62f, 0.58f, 0.50f);
    floor.farColour = Rgb(0.36f, 0.48f, 0.44f);
    floor.haze = haze;
    floor.ripples = 0.35f;
    floor.seed = 204;
    auto farKelp = std::make_shared<std::vector<Kelp>>();
    {
        Random random("KelpForest far kelp");
        for (int i = 0; i < 6; ++i) {
            Kelp k;
            // The six stands are spaced 136 units apart from -340 to 340, each shifted by up to
            // 30. Their height of 460 carries them past the top of the view at 298, even from the
            // lowest base.
            k.base = {-340.0f + 136.0f * static_cast<float>(i) + random.Range(-30.0f, 30.0f),
                      random.Range(-110.0f, -95.0f)};
            k.height = 460.0f;
            k.stipe = Rgb(0.35f, 0.30f, 0.14f);
            k.blade = Rgb(0.45f, 0.42f, 0.16f);
            k.bladeSize = 0.6f;
            k.seed = random.Seed();
            farKelp->push_back(k);
        }
    }
    // Stones and weed across the back floor, larger toward the front, so that it does not lie bare.
    auto farStones = std::make_shared<std::vector<Rock>>();
    auto farWeed = std::make_shared<std::vector<Blade>>();
    {
        Random random("KelpForest far stones");
        // The stones and the weed draw from one stream in turn, so another number of stones also
        // changes all the weed below.
        constexpr int kStones = 16;
        for (int i = 0; i < kStones; ++i) {
            const float x = -390.0f + 780.0f * (static_cast<float>(i) + random.Range(0.1f, 0.9f)) / kStones;
            const float y = random.Range(-205.0f, -112.0f);
            // Places the stone between the far and near ends of the floor so that its size can
            // follow: at y = -112 this is 0 and the base half-width is 10, at -205 it is 1 and the
            // half-width 32, before the random factor of 0.7 to 1.3.
            const float near = (-112.0f - y) / 93.0f; // 0 far, 1 near
            const float rx = (10.0f + 22.0f * near) * random.Range(0.7f, 1.3f);
            const float shade = random.Range(0.36f, 0.46f);
            Rock r = MakeRock({x, y}, {rx, rx * random.Range(0.45f, 0.65f)}, Rgb(shade, shade * 1.03f, shade),
                              Rgb(0.32f, 0.36f, 0.35f), random.Seed());
            r.flatBottom = 0.5f;
            farStones->push_back(r);
        }
        for (int i = 0; i < 8; ++i) {
            const float x = -380.0f + 760.0f * (static_cast<float>(i) + random.Range(0.2f, 0.8f)) / 8.0f;
            const float y = random.Range(-200.0f, -125.0f);
            // The same idea for the weed: the scale grows from 0.5 at y = -125 to 1.1 at -200 and
            // applies to the length, width and spacing of the blades.
            const float size = 0.5f + 0.6f * (-125.0f - y) / 75.0f;
            // Int includes both ends, so a tuft has 4, 5 or 6 blades.
            const int blades = random.Int(4, 6);
            for (int k = 0; k < blades; ++k) {
                Blade b;
                b.base = {x + random.Range(-7.0f, 7.0f) * size, y};
                b.length = size * random.Range(30.0f, 55.0f);
                b.width = size * random.Range(4.5f, 7.0f);
                b.lean = random.Range(-0.6f, 0.6f);
                b.bend = random.Range(-0.3f, 0.3f);
                b.root = Rgb(0.36f, 0.14f, 0.12f);
                b.tip = Rgb(0.62f, 0.30f, 0.22f);
                b.seed = random.Seed();
                farWeed->push_back(b);
            }
        }
        // Far ones first, so nearer stones overlap them.
        std::sort(farStones->begin(), farStones->end(),
                  [](const Rock& a, const Rock& b) { return a.centre.y > b.centre.y; });
    }
    const Look backLook{haze, 0.62f, 1.0f};
    scene.planes.push_back(MakePlane("plane_1_back", "kelp_back", 0, kFullView, [=](Canvas& c) {
        PaintWater(c, water);
        // The far kelp is painted before the ridge and the floor, which then cover its lower ends.
        // It also has a stronger second Look figure, 0.62, than the stones and weed at 0.45.
        for (const Kelp& k : *farKelp) {
            PaintKelp(c, k, backLook);
        }
        PaintRidge(c, rocks, haze);
        PaintFloor(c, floor);
        const Look stoneLook{haze, 0.45f, 1.0f};
        // Relies on the stones being sorted from the highest to the lowest on the floor. Shadow
        // and stone are painted together, so the shadow of a nearer stone can fall on one behind
        // it.
        for (const Rock& r : *farStones) {
            PaintShadow(c, {r.centre.x + 6.0f, r.centre.y - r.radius.y * r.flatBottom},
                        {r.radius.x * 1.1f, 5.0f}, 0.35f);
            PaintRock(c, r, stoneLook);
        }
        for (const Blade& b : *farWeed) {
            PaintBlade(c, b, stoneLook);
        }
    }));

    Bank bank;
    bank.topY = -228.0f;
    bank.amplitude = 12.0f;
    bank.colour = Rgb(0.58f, 0.55f, 0.48f);
    bank.shadow = Rgb(0.36f, 0.38f, 0.36f);
    bank.gravel = 0.8f;
    bank.seed = 211;
    auto boulders = std::make_shared<std::vector<Rock>>();
    {
        const Color grey = Rgb(0.48f, 0.47f, 0.44f);
        const Color dark = Rgb(0.36f, 0.37f, 0.36f);
        const Color coralline = Rgb(0.78f, 0.46f, 0.52f);
        Rock a = MakeRock({-270.0f, -192.0f}, {110.0f, 70.0f}, grey, dark, 212);
        Rock b = MakeRock({-110.0f, -214.0f}, {60.0f, 42.0f}, dark, grey, 213);
        Rock d = MakeRock({150.0f, -205.0f}, {82.0f, 55.0f}, grey, dark, 214);
        Rock e = MakeRock({320.0f, -178.0f}, {95.0f, 88.0f}, dark, grey, 215);
        // The common encrustation is set through pointers to the locals and must come before they
        // are copied into the shared list; changes made to them afterwards would be lost.
        for (Rock* r : {&a, &b, &d, &e}) {
            r->encrust = coralline;
            r->encrustAmount = 0.75f;
        }
        *boulders = {a, b, d, e};
    }
    // The floor between the boulders: cobbles half sunk into the gravel, and tufts of red weed.
    auto cobbles = std::make_shared<std::vector<Rock>>();
    auto weed = std::make_shared<std::vector<Blade>>();
    {
        Random random("KelpForest floor");
        constexpr int kCobbles = 16;
        for (int i = 0; i < kCobbles; ++i) {
            const float x =
                -395.0f + 790.0f * (static_cast<float>(i) + random.Range(0.15f, 0.85f)) / kCobbles;
            const float rx = random.Range(10.0f, 24.0f);
            const float ry = rx * random.Range(0.5f, 0.75f);
            const float shade = random.Range(0.34f, 0.5f);
            // The centre lies below the bank's surface at that x by 10 to 50 percent of the
            // cobble's half-height: with ry = 12 that is 1.2 to 6 units. `bank` must have its
            // final figures by now, since TopAt is asked here and not at painting time.
            Rock c =
                MakeRock({x, bank.TopAt(x) - ry * random.Range(0.1f, 0.5f)}, {rx, ry},
                         Rgb(shade, shade * 0.98f, shade * 0.92f), Rgb(0.3f, 0.31f, 0.3f), random.Seed());
            c.flatBottom = 0.55f;
            cobbles->push_back(c);
        }
        constexpr int kTufts = 11;
        for (int i = 0; i < kTufts; ++i) {
            const float x = -380.0f + 760.0f * (static_cast<float>(i) + random.Range(0.2f, 0.8f)) / kTufts;
            // The foot is set a little below the bank's edge, so the tuft stands in the gravel and
            // not on its outline.
            const float y = bank.TopAt(x) - random.Range(2.0f, 10.0f);
            const int blades = random.Int(4, 7);
            const float size = random.Range(1.0f, 1.5f);
            for (int k = 0; k < blades; ++k) {
                Blade b;
                b.base = {x + random.Range(-9.0f, 9.0f), y};
                b.length = size * random.Range(26.0f, 52.0f);
                b.width = size * random.Range(4.5f, 7.0f);
                b.lean = random.Range(-0.6f, 0.6f);
                b.bend = random.Range(-0.3f, 0.3f);
                b.root = Rgb(0.40f, 0.14f, 0.12f);
                b.tip = Rgb(0.74f, 0.32f, 0.24f);
                b.seed = random.Seed();
                weed->push_back(b);
            }
        }
    }
    const Look midLook{haze, 0.26f, 1.0f};
    auto kelps = std::make_shared<std::vector<Kelp>>();
    {
        Random random("KelpForest kelp");
        static constexpr float kX[5] = {-330.0f, -180.0f, -20.0f, 110.0f, 250.0f};
        for (float x : kX) {
            Kelp k;
            // All stands start at -232 and end between 288 and 368, around or above the view's top
            // of 298. The fixed x positions keep them apart; the shift of up to 25 only loosens
            // the row.
            k.base = {x + random.Range(-25.0f, 25.0f), -232.0f};
            k.height = random.Range(520.0f, 600.0f);
            k.stipe = Rgb(0.42f, 0.34f, 0.14f);
            k.blade = Rgb(0.55f, 0.48f, 0.16f);
            k.seed = random.Seed();
            kelps->push_back(k);
        }
    }
    PlaneDesign kelpPlane = MakePlane("plane_2_kelp", "kelp_stands", 1, kFullView, [=](Canvas& c) {
        for (const Kelp& k : *kelps) {
            PaintKelp(c, k, midLook);
        }
    });
    // The still level, -240, is just below the kelp's feet at -232, so they hardly move while the
    // tops travel furthest. The plane is pushed before the rocks, whose bank is then drawn over
    // the feet.
    MakeSway(kelpPlane, 24.0f, -240.0f);
    scene.planes.push_back(kelpPlane);
    scene.planes.push_back(MakePlane("plane_2_rocks", "kelp_middle", 1, kFullView, [=](Canvas& c) {
        PaintBank(c, bank, midLook);
        // Cobbles are finished one at a time, then the weed, then the boulders in two passes. The
        // boulders' shadows thus fall on cobbles and weed, but never on a neighbouring boulder.
        for (const Rock& r : *cobbles) {
            PaintShadow(c, {r.centre.x + 5.0f, r.centre.y - r.radius.y * r.flatBottom},
                        {r.radius.x * 1.1f, 5.0f}, 0.45f);
            PaintRock(c, r, midLook);
        }
        for (const Blade& b : *weed) {
            PaintBlade(c, b, midLook);
        }
        for (const Rock& r : *boulders) {
            PaintShadow(c, {r.centre.x + 14.0f, r.centre.y - r.radius.y * r.flatBottom},
                        {r.radius.x * 1.1f, 14.0f}, 0.5f);
        }
        for (const Rock& r : *boulders) {
            PaintRock(c, r, midLook);
        }
    }));

    // The front bank is a copy that keeps the colours and gravel. `bank` itself must stay as it
    // is, because AddLayerFromRocks still reads it further down.
    Bank frontBank = bank;
    frontBank.topY = -284.0f;
    frontBank.amplitude = 8.0f;
    frontBank.seed = 221;
    auto frontRocks = std::make_shared<std::vector<Rock>>();
    {
        Rock left = MakeRock({-350.0f, -250.0f}, {140.0f, 110.0f}, Rgb(0.34f, 0.34f, 0.33f),
                             Rgb(0.26f, 0.28f, 0.28f), 222);
        left.flatBottom = 0.5f;
        left.encrust = Rgb(0.66f, 0.38f, 0.44f);
        left.encrustAmount = 0.5f;
        Rock right = MakeRock({360.0f, -275.0f}, {160.0f, 80.0f}, Rgb(0.32f, 0.32f, 0.30f),
                              Rgb(0.26f, 0.27f, 0.26f), 223);
        right.flatBottom = 0.35f;
        *frontRocks = {left, right};
    }
    const Look frontLook{haze, 0.08f, 0.9f};
    auto frontKelp = std::make_shared<std::vector<Kelp>>();
    {
        Kelp a;
        a.base = {-300.0f, -300.0f};
        a.height = 640.0f;
        a.stipe = Rgb(0.36f, 0.28f, 0.10f);
        a.blade = Rgb(0.50f, 0.42f, 0.12f);
        a.bladeSize = 1.5f;
        a.seed = 224;
        // The second plant takes everything but its place and seed from the first, so the pair
        // matches without being twins. They stand at -300 and 330 to frame the view and leave its
        // middle clear.
        Kelp b = a;
        b.base = {330.0f, -300.0f};
        b.seed = 225;
        *frontKelp = {a, b};
    }
    PlaneDesign frontKelpPlane = MakePlane("plane_3_kelp", "kelp_front_kelp", 2, kFullView, [=](Canvas& c) {
        for (const Kelp& k : *frontKelp) {
            PaintKelp(c, k, frontLook);
        }
    });
    MakeSway(frontKelpPlane, 30.0f, -290.0f);
    scene.planes.push_back(frontKelpPlane);
    // Pushed after the front kelp, so the rocks and bank hide its feet. The left rock reaches -250
    // + 110 = -140, below the rectangle's top of -120.
    scene.planes.push_back(
        MakePlane("plane_3_rocks", "kelp_front", 2, Rect{-400.0f, -298.0f, 400.0f, -120.0f}, [=](Canvas& c) {
            PaintBank(c, frontBank, frontLook);
            for (const Rock& r : *frontRocks) {
                PaintRock(c, r, frontLook);
            }
        }));

    LayerDesign middle{kMiddleDepth, {}};
    AddLayerFromRocks(scene, middle, *boulders, &bank, true);
    LayerDesign back{kBackDepth, {}};
    back.quads.push_back(QuadAt(Rect{-400.0f, -298.0f, 400.0f, floor.horizonY - 25.0f}, kBackDepth));
    scene.layers = {middle, back};
    return scene;
}

// ------------------------------------------------------------------------------------------- planted tank

SceneDesign MakePlantedTank()
{
    SceneDesign scene;
    scene.name = "PlantedTank";
    scene.light = Rgb(1.0f, 0.98f, 0.92f);
    SetBounds(scene);
    const Color haze = Rgb(0.42f, 0.56f, 0.46f);

    WaterStyle water;
    water.top = Rgb(0.80f, 0.90f, 0.82f);
    water.middle = Rgb(0.48f, 0.64f, 0.54f);
    water.deep = Rgb(0.26f, 0.38f, 0.30f);
    water.glow = Rgb(0.98f, 1.0f, 0.92f);
    water.alpha = 0.6f;
    water.shafts = 5;
    water.shaftStrength = 0.12f;
    water.seed = 301;
    auto backStems = std::make_shared<std::vector<StemPlant>>();
    {
        Random random("PlantedTank back stems");
        for (int i = 0; i < 26; ++i) {
            StemPlant s;
            // Slots of about 31 units with the random offset over their full width: neighbours may
            // nearly touch, so the row reads as a dense hedge.
            s.base = {-400.0f + 800.0f * (static_cast<float>(i) + random.Range(0.0f, 1.0f)) / 26.0f, -95.0f};
            s.height = random.Range(200.0f, 330.0f);
            s.leafLength = random.Range(16.0f, 24.0f);
            s.lean = random.Range(-0.1f, 0.1f);
            s.stem = Rgb(0.35f, 0.45f, 0.25f);
            s.leaf = Rgb(0.32f, 0.55f, 0.22f);
            // Every fourth stem, starting with the first, has reddish tips: 7 of the 26.
            s.tipLeaf = i % 4 == 0 ? Rgb(0.80f, 0.45f, 0.32f) : Rgb(0.62f, 0.78f, 0.32f);
            s.seed = random.Seed();
            backStems->push_back(s);
        }
    }
    FloorStyle floor;
    floor.horizonY = -100.0f;
    floor.nearColour = Rgb(0.42f, 0.36f, 0.28f);
    floor.farColour = Rgb(0.40f, 0.44f, 0.36f);
    floor.haze = haze;
    floor.ripples = 0.0f;
    floor.seed = 302;
    const Look backLook{haze, 0.55f, 1.0f};
    scene.planes.push_back(MakePlane("plane_1_back", "tank_back", 0, kFullView, [=](Canvas& c) {
        PaintWater(c, water);
        for (const StemPlant& s : *backStems) {
            PaintStemPlant(c, s, backLook);
        }
        PaintFloor(c, floor);
    }));

    Bank bank;
    bank.topY = -226.0f;
    bank.amplitude = 10.0f;
    bank.colour = Rgb(0.46f, 0.40f, 0.31f);
    bank.shadow = Rgb(0.30f, 0.27f, 0.22f);
    bank.gravel = 1.0f;
    bank.seed = 311;
    auto stones = std::make_shared<std::vector<Rock>>();
    {
        const Color slate = Rgb(0.58f, 0.58f, 0.55f);
        const Color darkSlate = Rgb(0.44f, 0.45f, 0.44f);
        Rock main = MakeRock({-120.0f, -150.0f}, {72.0f, 110.0f}, slate, darkSlate, 312);
        // Cuts the tall stone at -150 - 110 x 0.72 = -229.2, close to the bank's general height of
        // -226, so that it appears to stand in the gravel.
        main.flatBottom = 0.72f;
        Rock second = MakeRock({-10.0f, -190.0f}, {55.0f, 62.0f}, darkSlate, slate, 313);
        Rock third = MakeRock({95.0f, -212.0f}, {42.0f, 34.0f}, slate, darkSlate, 314);
        Rock far = MakeRock({290.0f, -200.0f}, {60.0f, 52.0f}, slate, darkSlate, 315);
        for (Rock* r : {&main, &second, &third, &far}) {
            r->encrust = Rgb(0.36f, 0.50f, 0.26f);
            r->encrustAmount = 0.35f;
        }
        *stones = {main, second, third, far};
    }
    const Look midLook{haze, 0.22f, 1.0f};
    // One Figures holds both kinds of plant, since they share a plane. Blades fill the left from
    // -400 to -200 and stems the right from 150 to 400, with the stones showing in the gap
    // between.
    auto tallPlants = std::make_shared<Figures>();
    {
        Random random("PlantedTank vallisneria");
        for (int i = 0; i < 34; ++i) {
            Blade b;
            b.base = {random.Range(-400.0f, -200.0f), random.Range(-236.0f, -226.0f)};
            // The longest blade from the highest base reaches -226 + 470 = 244, which fits under
            // the plant plane's top of 260.
            b.length = random.Range(260.0f, 470.0f);
            b.width = random.Range(7.0f, 10.0f);
            b.lean = random.Range(-0.12f, 0.12f);
            b.bend = random.Range(-0.22f, 0.22f);
            b.root = Rgb(0.30f, 0.48f, 0.20f);
            b.tip = Rgb(0.62f, 0.80f, 0.36f);
            b.alpha = 0.9f;
            b.seed = random.Seed();
            tallPlants->blades.push_back(b);
        }
        for (int i = 0; i < 9; ++i) {
            StemPlant s;
            s.base = {random.Range(150.0f, 400.0f), -232.0f};
            s.height = random.Range(250.0f, 380.0f);
            s.leafLength = random.Range(24.0f, 32.0f);
            s.lean = random.Range(-0.12f, 0.12f);
            s.stem = Rgb(0.40f, 0.45f, 0.25f);
            s.leaf = Rgb(0.36f, 0.62f, 0.24f);
            s.tipLeaf = i % 3 == 0 ? Rgb(0.88f, 0.42f, 0.30f) : Rgb(0.70f, 0.84f, 0.34f);
            s.seed = random.Seed();
            tallPlants->stems.push_back(s);
        }
    }
    PlaneDesign plantPlane =
        MakePlane("plane_2_plants", "tank_plants", 1, Rect{-400.0f, -250.0f, 400.0f, 260.0f}, [=](Canvas& c) {
            for (const Blade& b : tallPlants->blades) {
                PaintBlade(c, b, midLook);
            }
            for (const StemPlant& s : tallPlants->stems) {
                PaintStemPlant(c, s, midLook);
            }
        });
    // The still level lies at the foot of the plants, whose bases are between -236 and -226. The
    // stones and bank are pushed after this plane and so are drawn in front of it.
    MakeSway(plantPlane, 12.0f, -235.0f);
    scene.planes.push_back(plantPlane);
    scene.planes.push_back(MakePlane("plane_2_stones", "tank_middle", 1, kFullView, [=](Canvas& c) {
        PaintBank(c, bank, midLook);
        for (const Rock& r : *stones) {
            PaintShadow(c, {r.centre.x + 12.0f, r.centre.y - r.radius.y * r.flatBottom},
                        {r.radius.x * 1.15f, 12.0f}, 0.55f);
        }
        for (const Rock& r : *stones) {
            PaintRock(c, r, midLook);
        }
    }));

    Bank frontBank = bank;
    frontBank.topY = -280.0f;
    frontBank.amplitude = 7.0f;
    frontBank.seed = 321;
    auto pebbles = std::make_shared<std::vector<Rock>>();
    {
        Random random("PlantedTank pebbles");
        for (int i = 0; i < 18; ++i) {
            const float x = random.Range(-400.0f, 400.0f);
            Rock r = MakeRock({x, random.Range(-292.0f, -276.0f)},
                              {random.Range(10.0f, 26.0f), random.Range(7.0f, 14.0f)},
                              Rgb(0.52f, 0.48f, 0.42f), Rgb(0.40f, 0.38f, 0.36f), random.Seed());
            r.flatBottom = 0.4f;
            pebbles->push_back(r);
        }
        Rock corner = MakeRock({-375.0f, -262.0f}, {95.0f, 70.0f}, Rgb(0.46f, 0.46f, 0.44f),
                               Rgb(0.36f, 0.37f, 0.36f), 322);
        corner.flatBottom = 0.5f;
        // Added after the 18 random pebbles so that the corner rock is painted over those it
        // meets. It comes from fixed figures and draws nothing from the stream.
        pebbles->push_back(corner);
    }
    const Look frontLook{haze, 0.06f, 0.92f};
    scene.planes.push_back(
        MakePlane("plane_3_gravel", "tank_front", 2, Rect{-400.0f, -298.0f, 400.0f, -170.0f}, [=](Canvas& c) {
            PaintBank(c, frontBank, frontLook);
            for (const Rock& r : *pebbles) {
                PaintRock(c, r, frontLook);
            }
        }));
    auto tufts = std::make_shared<std::vector<Blade>>();
    {
        Random random("PlantedTank tufts");
        for (int t = 0; t < 9; ++t) {
            // Nine tufts, 75 units apart from -300 to 300, each shifted by up to 20. Their 14
            // blades spread another 22 units to either side, so neighbouring tufts can run
            // together.
            const float x = -300.0f + 75.0f * static_cast<float>(t) + random.Range(-20.0f, 20.0f);
            for (int i = 0; i < 14; ++i) {
                Blade b;
                b.base = {x + random.Range(-22.0f, 22.0f), random.Range(-298.0f, -286.0f)};
                // At most -286 + 70 = -216, below the tuft plane's top of -200.
                b.length = random.Range(30.0f, 70.0f);
                b.width = random.Range(3.0f, 4.5f);
                b.lean = random.Range(-0.5f, 0.5f);
                b.bend = random.Range(-0.3f, 0.3f);
                b.root = Rgb(0.20f, 0.40f, 0.14f);
                b.tip = Rgb(0.55f, 0.78f, 0.28f);
                b.alpha = 1.0f;
                b.seed = random.Seed();
                tufts->push_back(b);
            }
        }
    }
    PlaneDesign tuftPlane =
        MakePlane("plane_3_tufts", "tank_tufts", 2, Rect{-400.0f, -298.0f, 400.0f, -200.0f}, [=](Canvas& c) {
            for (const Blade& b : *tufts) {
                PaintBlade(c, b, frontLook);
            }
        });
    MakeSway(tuftPlane, 4.0f, -296.0f);
    scene.planes.push_back(tuftPlane);

    LayerDesign middle{kMiddleDepth, {}};
    AddLayerFromRocks(scene, middle, *stones, &bank, true);
    LayerDesign back{kBackDepth, {}};
    back.quads.push_back(QuadAt(Rect{-400.0f, -298.0f, 400.0f, floor.horizonY - 25.0f}, kBackDepth));
    scene.layers = {middle, back};
    return scene;
}

} // namespace

// Each call builds its scene afresh from fixed figures and streams seeded by name, so the results
// are the same on every call and do not depend on the order here. Nothing is painted yet.
std::vector<SceneDesign> MakeSceneDesigns()
{
    return {MakeCoralReef(false), MakeKelpForest(), MakePlantedTank()};
}

SceneDesign MakeExampleSceneDesign()
{
    SceneDesign scene = MakeCoralReef(true);
    // Half the resolution: an archive to try the installation with should stay small.
    for (PlaneDesign& plane : scene.planes) {
        // The sizes are powers of two of at least 64, so halving leaves powers of two. Areas, sway
        // and design grids stay the same, but MakePlaneMesh splits by texels: a swaying cell 85
        // texels wide becomes 43 and is no longer split.
        plane.width /= 2;
        plane.height /= 2;
    }
    return scene;
}

// A width or height of zero or less falls back to the plane's own, each independently. For a
// picture handed to MakePlaneMesh keep both defaults, because that function cuts the mesh only
// when the byte count matches the plane's size. The plane must have a paint function.
Canvas PaintPlane(const PlaneDesign& plane, int width, int height)
{
    Canvas canvas(width > 0 ? width : plane.width, height > 0 ? height : plane.height, plane.area);
    plane.paint(canvas);
    // True for the planes that MakePlane extended to -330. The colour is kept and only alpha goes
    // to 0, so filtering at the edge does not mix in black. The cut lies at -300, not at the
    // view's bottom of -298, which leaves 2 units of paint so that the visible edge does not fade.
    if (plane.area.bottom < -300.0f) {
        canvas.Map([](Vec2 p, const Color& c) { return p.y < -300.0f ? Color{c.r, c.g, c.b, 0.0f} : c; });
    }
    return canvas;
}

// Composes the planes directly from their rectangles, without meshes, so swaying plants appear
// upright. Each plane is painted anew at the size it takes in this picture, not at its full
// texture size.
Image PaintScenePicture(const SceneDesign& scene, int width, int height)
{
    // Painted at twice the size and averaged down, for smooth small detail.
    const int w2 = width * 2;
    const int h2 = height * 2;
    Image picture(w2, h2, Color{0.0f, 0.0f, 0.0f, 1.0f});
    // Never painted on: it serves to turn a pixel of the picture into a point of the view.
    const Canvas frame(w2, h2, kFullView);
    // One pass per list puts back before middle before front, whatever the order in scene.planes.
    // Within a list the stored order holds, as it decides which plane covers which.
    for (int list = 0; list < 3; ++list) {
        for (const PlaneDesign& plane : scene.planes) {
            if (plane.list != list) {
                continue;
            }
            const int pw =
                std::max(2, static_cast<int>(std::lround(static_cast<float>(w2) *
                                                         (plane.area.right - plane.area.left) / 800.0f)));
            // The plane's share of the doubled picture, margin included. For a picture 150 high,
            // h2 is 300 and the whips' 260 units come to 300 x 260 / 596, rounded to 131 pixels.
            // The minimum of 2 keeps very small pictures from getting an empty canvas.
            const int ph =
                std::max(2, static_cast<int>(std::lround(static_cast<float>(h2) *
                                                         (plane.area.top - plane.area.bottom) / 596.0f)));
            const Canvas painted = PaintPlane(plane, pw, ph);
            for (int y = 0; y < h2; ++y) {
                for (int x = 0; x < w2; ++x) {
                    const Vec2 p = frame.PointAt(x, y);
                    // Skips points outside the plane, where the sampling position would fall
                    // beyond its image.
                    if (p.x < plane.area.left || p.x > plane.area.right || p.y < plane.area.bottom ||
                        p.y > plane.area.top) {
                        continue;
                    }
                    const float u = (p.x - plane.area.left) / (plane.area.right - plane.area.left) *
                                    static_cast<float>(pw);
                    // Measured from the top down, because image rows start at the top while the
                    // view's y runs upwards.
                    const float v = (plane.area.top - p.y) / (plane.area.top - plane.area.bottom) *
                                    static_cast<float>(ph);
                    Color c = painted.Pixels().Sample(u, v, false);
                    // The back plane is drawn without blending, so its alpha is not used as
                    // coverage. Left at the water's 0.6 it would let the black ground of the
                    // picture show through.
                    if (list == 0) {
                        c.a = 1.0f;
                    }
                    picture.BlendOver(x, y, c);
                }
            }
        }
    }
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color sum{0.0f, 0.0f, 0.0f, 1.0f};
            for (int k = 0; k < 4; ++k) {
                // The two bits of k select the four pixels of a 2 x 2 block: k = 0 to 3 gives (0,
                // 0), (1, 0), (0, 1) and (1, 1). Each adds a quarter, and the light scales every
                // channel; its values are at most 1 in these scenes, so it never brightens the
                // picture.
                const Color c = picture.At(2 * x + (k & 1), 2 * y + (k >> 1));
                sum.r += c.r * 0.25f * scene.light.r;
                sum.g += c.g * 0.25f * scene.light.g;
                sum.b += c.b * 0.25f * scene.light.b;
            }
            out.Set(x, y, sum);
        }
    }
    return out;
}
