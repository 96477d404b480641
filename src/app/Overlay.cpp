// The overlay: the textures the application registers for every screen, the on-screen tools driven by the
// mouse, the menu's actions, and the 2-D drawing over the scene (light rays, menu buttons, pointer).
#include <cstdint>
#include <unordered_set>

#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "fish/FoodStore.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "platform/Messages.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"
#include "scene/Water.h"

namespace {

// Two triangles that share the diagonal from corner 0 to corner 2.
constexpr std::array<std::uint16_t, 6> kQuadIndices{0, 1, 2, 2, 3, 0};

// The order is the button index: DrawMenu pairs it with the menu's rectangles and DoMenuAction
// switches on it, so the three must change together.
constexpr std::array<const char*, OverlayMenu::kButtons> kButtonImages{
    "data/ss/menu_posyp_off.tga", "data/ss/menu_glaskanie_off.tga", "data/ss/menu_opcje_off.tga",
    "data/ss/menu_wylacz_off.tga"};

// An identifier of a texture object for the trace lines: 0 when there is none.
unsigned TextureIdentifier(const IDirect3DTexture9* texture)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(texture) & 0x7FFFFFFFu);
}

void TraceFirstScreenTextures(const char* prefix, const TextureSet& first)
{
    for (int i = 0; i < first.Count(); ++i) {
        g_screenSaverLog.Printf("%sTexture %d ID %u", prefix, i, TextureIdentifier(first.TextureOf(i)));
    }
}

// The quad (x0, y0) .. (x1, y1) at depth 10 with the image's texture coordinates.
OverlayQuad Quad(float x0, float y0, float x1, float y1)
{
    // The corners run from (x0, y0) round to (x0, y1). v is 1 at y0 and 0 at y1, so callers pass
    // the lower edge as y0 to get the image upright.
    return {{{x0, y0, 10.0f, 0.0f, 1.0f},
             {x1, y0, 10.0f, 1.0f, 1.0f},
             {x1, y1, 10.0f, 1.0f, 0.0f},
             {x0, y1, 10.0f, 0.0f, 0.0f}}};
}

void DrawQuad(IDirect3DDevice9* device, const OverlayQuad& quad)
{
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices.data(), D3DFMT_INDEX16,
                                   quad.data(), sizeof(OverlayVertex));
}

} // namespace

// The order of this list is a contract with BuildTextures, which registers the paths by position.
// An image added here needs its Register call at the same place there, or the ids after it belong
// to the wrong images.
std::vector<std::string> AquariumApp::OverlayImagePaths()
{
    std::vector<std::string> paths{"data/ss/bubble.tga"};
    for (int i = 0; i < kCausticFrames; ++i) {
        paths.push_back(CausticFramePath(i));
    }
    paths.emplace_back("data/ss/karma.tga");
    for (int i = 1; i <= 5; ++i) {
        paths.push_back("data/ss/cursor0" + std::to_string(i) + ".tga");
    }
    paths.emplace_back("data/ss/volume1.bmp");
    paths.emplace_back("data/ss/menu.bmp");
    paths.insert(paths.end(), kButtonImages.begin(), kButtonImages.end());
    return paths;
}

// Rebuilds the current screen's texture set: drops the old textures and what was derived from
// them, registers the overlay images and the material textures in one batch, then builds the
// scene's planes. Without a current set it only writes the trace and still succeeds.
HRESULT AquariumApp::BuildTextures()
{
    TextureSet& first = textureSets_[0];
    // The counter is traced before it is raised, so the first call logs 0; -1 stands for no
    // current set.
    g_screenSaverLog.Printf("BuildTextures %d %d", g_globals.buildTexturesCalls++,
                            currentSet_ != nullptr ? currentSet_->Identity() : -1);
    TraceFirstScreenTextures("", first);
    if (currentSet_ == nullptr) {
        return S_OK;
    }
    currentSet_->ReleaseTextures();
    // New textures, and perhaps a new scene: this screen's resampled planes and cover mask are made anew.
    const std::size_t set = CurrentSetIndex();
    PlaneCache& cache = planeCaches_[set];
    cache.Release();
    planeCacheTried_[set] = false;
    coverMasks_[set] = 0;

    // The images are decoded together on worker threads and created on this thread at the batch's end.
    currentSet_->BeginBatch();
    const std::vector<std::string> overlay = OverlayImagePaths();
    // Runs through the list in step with the Register calls below, whose order must match
    // OverlayImagePaths.
    std::size_t next = 0;
    bubbleId_ = currentSet_->Register(overlay[next++]);
    for (int& id : causticIds_) {
        id = currentSet_->Register(overlay[next++]);
    }
    foodId_ = currentSet_->Register(overlay[next++]);
    // The food store keeps its own copy of the id, so it has to be renewed with each rebuild.
    TheFoodStore().foodTextureId = foodId_;
    for (int& id : pointerIds_) {
        id = currentSet_->Register(overlay[next++]);
    }
    lightRayId_ = currentSet_->Register(overlay[next++]);
    menuId_ = currentSet_->Register(overlay[next++]);
    for (int& id : buttonIds_) {
        id = currentSet_->Register(overlay[next++]);
    }

    if (g_globals.materials != nullptr) {
        g_globals.materials->SetPath(std::nullopt);
        // Narrows the loading to the materials in use, and does so before EndBatch so that it
        // falls within the batch.
        const std::unordered_set<const Material*> used = MaterialsInUse();
        g_globals.materials->LoadTextures(std::nullopt, &used);
    }
    currentSet_->EndBatch();
    // Comes after EndBatch, because the batch's textures are created only there.
    if (scene_ != nullptr) {
        scene_->BuildPlanes();
    }
    // The same list as at the start, under the prefix "2 ", so the log shows the first screen's
    // textures before and after the rebuild.
    TraceFirstScreenTextures("2 ", first);
    return S_OK;
}

void AquariumApp::OnMouseMove(LPARAM lParam)
{
    menu_.OnMouseMove(lParam, CurrentScreenRect());
}

void AquariumApp::OnRightDown()
{
    menu_.OnRightDown();
}

// The menu changes its own state first and reports an action; the action is then carried out here
// at the pointer's overlay position.
void AquariumApp::OnLeftDown()
{
    switch (menu_.OnLeftDown()) {
    case ToolAction::Sprinkle:
        TheFoodStore().Sprinkle(menu_.PointerX(), menu_.PointerY(), fish_);
        break;
    case ToolAction::Stroke:
        Stroke(menu_.PointerX(), menu_.PointerY(), fish_);
        break;
    case ToolAction::MenuButton:
        DoMenuAction(menu_.LastButton());
        break;
    case ToolAction::Nothing:
        break;
    }
}

void AquariumApp::OnLeftUp()
{
    menu_.OnLeftUp();
}

// Takes an index in the order of kButtonImages. The tool is still MenuOpen when this runs, and the
// first two actions replace it through ChooseTool.
void AquariumApp::DoMenuAction(int index)
{
    switch (index) {
    case 0:
        menu_.ChooseTool(ToolState::FoodReady);
        break;
    case 1:
        menu_.ChooseTool(ToolState::StrokeReady);
        break;
    case 2:
        // Both restart fields are set before the close message, since SendMessage returns only
        // after the window has handled it.
        g_restart.restart = true;
        g_restart.nextMode = SaverMode::Configure;
        SendMessage(MainWindow(), WM_CLOSE, 0, 0);
        UserIsBack();
        break;
    case 3:
        UserIsBack();
        break;
    default:
        break;
    }
}

// Relies on the projection and texture stage that DrawOverlay has set, and so must be called from
// there.
void AquariumApp::DrawMenu()
{
    IDirect3DDevice9* device = g_globals.device;
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    for (std::size_t i = 0; i < menu_.Buttons().size(); ++i) {
        const OverlayRect& b = menu_.Buttons()[i];
        currentSet_->Bind(0, buttonIds_[i]);
        DrawQuad(device, Quad(b.left, b.bottom, b.right, b.top));
    }
}

// Draws back to front with the depth test off: rays, then menu, then pointer, so the pointer lies
// over the buttons. The dt goes to the light rays, which move on as they are drawn.
void AquariumApp::DrawOverlay(float dt)
{
    IDirect3DDevice9* device = g_globals.device;
    const float x = menu_.PointerX();
    const float y = menu_.PointerY();
    const OverlayQuad pointer = Quad(x - 20.0f, y - 20.0f, x + 20.0f, y + 20.0f);

    D3DXMATRIX projection;
    // Covers x from -400 to 400 and y from -298 to 298 about the centre, one overlay unit to one
    // unit; the quads' depth of 10 lies between the near and far planes.
    D3DXMatrixOrthoLH(&projection, 800.0f, 596.0f, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawLightRays(device, lightRayId_, cycle_.Colour(), dt, rayShapes_, raysInOneDraw_);

    // DrawLightRays leaves stage 0 multiplying by the texture factor; without this the buttons and
    // the pointer would be tinted by the light colour. Its blend factors remain in force.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (menu_.MenuShown()) {
        DrawMenu();
    }
    if (menu_.Tool() != ToolState::None) {
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        // The tool values 0 to 4 become 1 to 5, the numbering of the cursor images: StrokePressed,
        // 3, asks for pointer 4.
        currentSet_->Bind(0, PointerTextureId(static_cast<int>(menu_.Tool()) + 1));
        DrawQuad(device, pointer);
    }
    // Puts back depth testing, lighting and a perspective projection of about 60 degrees for what
    // is drawn next. The cull mode stays at none.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0466666f, 1.0f, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}
