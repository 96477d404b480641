// AquariumApp: the aquarium screensaver on top of the host. It owns the configuration, the content of the
// aquarium (scene, water, bubbles, fish, sound and music), one texture set per screen, the light-colour cycle
// and the on-screen tools; it loads the whole content for every screen and again after every device reset,
// advances the aquarium once per frame and draws it on every screen. It also draws a live preview of itself
// into a control of the settings dialog.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/ColourCycle.h"
#include "app/LightRays.h"
#include "app/OverlayMenu.h"
#include "audio/MusicPlayer.h"
#include "config/Configuration.h"
#include "config/Playlist.h"
#include "config/Settings.h"
#include "fish/Fish.h"
#include "host/SaverHost.h"
#include "scene/AquariumScene.h"
#include "scene/TextureSet.h"

class BubbleSystem;
class Material;
class CSoundMenager;
class CSoundMenagerFile;
class WaterSurface;

class AquariumApp : public SaverHost {
public:
    static constexpr int kTextureSets = 10;
    static constexpr int kCausticFrames = 32;

    AquariumApp();
    ~AquariumApp() override;

    // ---- the host's operations

    // In the modes that draw, reads the settings and starts decoding the images the content load will ask
    // for (the overlay's, the shown scene's and the swimming fish kinds'), before the host makes the windows
    // and the devices; then the host's own setup.
    HRESULT Setup(HINSTANCE instance) override;
    // Reads the settings and takes the command line's choices; after Setup has read them, the first call
    // only answers S_OK.
    HRESULT LoadSettings() override;
    // Runs the settings dialog modally over the application window through the runner the program
    // installed (programs without dialogs install none: then nothing is shown), with the playlist read from
    // mp3.cfg if no content load has read it yet. S_OK.
    HRESULT ShowSettingsDialog() override;
    // The runner answers -1 when no dialog could be shown; ShowSettingsDialog then fails with E_FAIL.
    using SettingsDialogRunner = INT_PTR (*)(HWND parent, AquariumApp& app);
    static void SetSettingsDialogRunner(SettingsDialogRunner runner);
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The texture set of render unit `unit` becomes current (and process-wide).
    void OnScreenSelected(int unit) override;
    // For the current device: the camera, the screen's font, the whole content and the textures. E_FAIL when
    // the content or the textures could not be set up.
    HRESULT RestoreDeviceResources() override;
    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;
    // Releases the current screen's font and textures (the registered names stay).
    HRESULT ReleaseDeviceResources() override;

    // ---- content

    // Loads the scene of the configured index, its water and bubbles, the sound and music (on the first
    // load of this object only, or at the second frame step after it: see SetAudioAfterFirstFrame) and every
    // configured fish, replacing what an earlier load made. Always 0.
    HRESULT LoadContent();
    // Replaces only the scene, with the one of the configured index, and its water surface; the fish,
    // bubbles, sound and music stay as they are. Returns the scene's name (empty for none).
    std::string LoadScene();
    // Registers the overlay and content textures of the current texture set in their fixed order: the
    // overlay's, then the Basemaps of the materials the scene and the fish use (a scene shown before keeps
    // its ids but gets no textures). The screen's resampled planes and cover mask are made again by its next
    // frame. 0.
    HRESULT BuildTextures();
    // The image files the overlay registers, in BuildTextures' order: the bubble, the caustic frames, the
    // food, the five pointers, the light rays, the menu and its buttons.
    static std::vector<std::string> OverlayImagePaths();
    // What Setup decodes ahead: the overlay's images, then every image file in the shown scene's folder and
    // in each swimming fish kind's folder.
    std::vector<std::string> ContentImagePaths() const;

    // ---- the settings dialog's live preview

    // Makes a windowed device on the dialog's control window and loads the content for it; E_FAIL when
    // Direct3D or the device cannot be made (the dialog then shows no preview).
    HRESULT OpenPreview(HWND control);
    // One frame of the preview (the dialog's timer calls it): advances by the time since the previous call,
    // draws and presents. Does nothing without a preview device or while a call is running.
    void RenderPreviewFrame();
    // Kills the dialog's preview timer and releases the preview device.
    void ClosePreview(HWND dialog);

    // ---- on-screen tools and overlay

    void OnMouseMove(LPARAM lParam);
    void OnRightDown();
    void OnLeftDown();
    void OnLeftUp();
    // 0 sprinkle food, 1 stroke, 2 options (restart into the settings), 3 switch off; others do nothing.
    void DoMenuAction(int index);
    // The light rays (moved on by dt seconds), the menu and the pointer.
    void DrawOverlay(float dt);
    void DrawMenu();
    void DrawWater();
    void DrawBubbles();

    // ---- state tests and the screenshot switch read and set

    Configuration& Config() { return config_; }
    Playlist& TrackList() { return playlist_; }
    SettingsContext& Settings() { return settings_; }
    FishList& Fish() { return fish_; }
    AquariumScene* Scene() const { return scene_.get(); }
    WaterSurface* Water() const { return water_.get(); }
    BubbleSystem* Bubbles() const { return bubbles_.get(); }
    // The sound manager of the first content load (null before it or with audio off), the looping ambient
    // sound it plays (null when silent; the settings dialog switches it), and the music player.
    CSoundMenager* SoundManager() const { return sound_.get(); }
    CSoundMenagerFile*& LoopingSound() { return loopingSound_; }
    CMusicPlayer& Music() { return music_; }
    TextureSet& TextureSetOf(int unit) { return textureSets_[static_cast<std::size_t>(unit)]; }
    ColourCycle& Cycle() { return cycle_; }
    const LightColour& Light() const { return cycle_.Colour(); }
    OverlayMenu& Menu() { return menu_; }
    float CausticClock() const { return causticClock_; }
    // A fixed frame time used instead of the host's measured one (the screenshot switch); none to measure.
    void SetFixedFrameTime(std::optional<float> seconds) { fixedFrameTime_ = seconds; }
    // Off: content loads make no sound manager and start no music (headless renders).
    void SetAudioEnabled(bool enabled) { audioEnabled_ = enabled; }
    // On: the first content load leaves the sound manager and the music to the frame step after its first
    // frame (Setup turns it on in the modes that draw, so the first frame is not kept waiting for them).
    void SetAudioAfterFirstFrame(bool later) { audioAfterFirstFrame_ = later; }
    // On (the default): where a resting painted plane is opaque, nothing that it paints over is shaded (a
    // stencil mask of the planes, built once per device and content load); the picture is the same either
    // way. Off draws every layer whole.
    void SetCoverMask(bool enabled) { coverMask_ = enabled; }
    // On (the default): each resting painted plane is resampled once per device and content load into a
    // picture of the back buffer's size that frames then read 1:1; the picture is the same either way.
    void SetPlaneCache(bool enabled) { planeCache_ = enabled; }
    // Off (the default); on: where a texture is minified the frame reads its nearest mip level instead of
    // blending two (the resampled planes are still made from two). It saves the most of these switches
    // but takes the picture below a PSNR of 50 dB of the blended one (48 dB in KelpForest, whose swaying
    // plants are drawn from their paintings).
    void SetNearestMip(bool enabled) { nearestMip_ = enabled; }
    // On (the default): the water grid's triangles that fade to nothing are not drawn. The picture changes
    // only where a bubble rises behind them, which their depth hid.
    void SetWaterCut(bool enabled) { waterCut_ = enabled; }
    // On (the default), with the resampled planes: a resting back plane is drawn once with its caustic
    // light, from a picture made for that once per device and content load, instead of opaque and then
    // again with the light; while a fish swims behind it, twice as before. The picture differs by a level
    // here and there, where the two passes round otherwise.
    void SetMergedBackPlane(bool enabled) { mergedBackPlane_ = enabled; }
    // On (the default): the light rays are drawn in one call instead of one each; the same picture.
    void SetRaysInOneDraw(bool enabled) { raysInOneDraw_ = enabled; }
    // On (the default): the caustic light on the painted planes is read from its nearest mip level instead
    // of blending two. The light is smooth and lies under the painting, so the second level adds little to
    // the picture (PSNR 71 dB at 1280x720, 64 dB at 1920x1080, where its level of detail lies halfway
    // between two) but costs a second filtered read on every plane pixel. The fish and the water still
    // blend two levels: there it saves nothing measurable.
    void SetCausticNearestMip(bool enabled) { causticNearestMip_ = enabled; }
    // On (the default), with the resampled planes: each swaying plant reads one picture with one bilinear
    // level instead of blending two levels of its painting: the two levels this screen blends, blended once
    // per device and content load (see AquariumScene::BuildSwayingPlanes); its painting is then given back.
    // The picture stays within a PSNR of 54 dB at 1280x720 and 60 dB at 1920x1080. On a screen smaller than
    // about 1280x720 the plants, minified past their second level, keep drawing from their paintings.
    void SetSwayingPictures(bool enabled) { swayingPictures_ = enabled; }
    // Makes `device` current as a render unit's would be, for drawing without saver windows.
    void UseDevice(IDirect3DDevice9* device);
    // The time the frame update and render use: the fixed frame time, else the host's elapsed time.
    float FrameTime() const;
    // What this run shows: the configured scene, bubble mode and fish, unless the hack options of the
    // command line chose otherwise for a drawing mode. The configuration itself never holds those choices,
    // so they are neither saved nor shown by the settings dialog.
    int ShownSceneIndex() const;
    int ShownBubbleMode() const;
    // The kind index of every fish that swims, in order: the configured fish, or as many as the command
    // line asks for, taken in turn from the configured fish (from the installed kinds when none is
    // configured).
    std::vector<int> SwimmingFishKinds() const;
    // Takes this run's choices from the command line's hack options (LoadSettings calls it once the
    // configuration is read), telling on stderr which cannot be followed: a scene that is not installed
    // leaves the configured one, more fish than the table holds give a full table.
    void TakeCommandLineSettings();

    // The texture ids BuildTextures registered.
    int BubbleTextureId() const { return bubbleId_; }
    int CausticTextureId(int frame) const { return causticIds_[static_cast<std::size_t>(frame)]; }
    int FoodTextureId() const { return foodId_; }
    int PointerTextureId(int image) const { return pointerIds_[static_cast<std::size_t>(image - 1)]; }
    int LightRayTextureId() const { return lightRayId_; }
    int ButtonTextureId(int button) const { return buttonIds_[static_cast<std::size_t>(button)]; }

private:
    HRESULT CreateScreenFont();
    void ReleaseScreenFont(TextureSet& set);
    void StartAudio();
    // Fills the playlist from mp3.cfg in the installation folder; from then on the object writes it back
    // when it ends.
    void ReadPlaylist();
    // Which cover mask the current device's stencil holds (see DrawFrame); 0 for none.
    int& CoverMaskHeld();
    // The materials the loaded scene and fish draw with.
    std::unordered_set<const Material*> MaterialsInUse() const;
    std::size_t CurrentSetIndex() const;

    int programVersion_ = 1;
    std::string installFolder_;
    Configuration config_;
    Playlist playlist_;
    SettingsContext settings_;
    std::array<TextureSet, kTextureSets> textureSets_;
    TextureSet* currentSet_ = nullptr;
    std::unique_ptr<CSoundMenager> sound_;
    CSoundMenagerFile* loopingSound_ = nullptr;
    CMusicPlayer music_;
    std::unique_ptr<AquariumScene> scene_;
    std::unique_ptr<WaterSurface> water_;
    std::unique_ptr<BubbleSystem> bubbles_;
    FishList fish_;
    float causticClock_ = 0.0f;
    // What the flakes and light rays, which move as they are drawn, still have to move by in this frame
    // step: its time after AdvanceFrame, 0 once a screen has drawn them.
    float drawMotion_ = 0.0f;
    ColourCycle cycle_;
    LightRayShapes rayShapes_;
    OverlayMenu menu_;
    bool audioEnabled_ = true;
    bool audioAfterFirstFrame_ = false;
    int audioStepsLeft_ = 0; // frame steps until the deferred audio starts; 0 when none waits
    bool coverMask_ = true;
    bool planeCache_ = true;
    bool nearestMip_ = false;
    bool waterCut_ = true;
    bool mergedBackPlane_ = true;
    bool raysInOneDraw_ = true;
    bool causticNearestMip_ = true;
    bool swayingPictures_ = true;
    // Per texture set (screen): its resting planes resampled to its back buffer; tried once per content load.
    std::array<PlaneCache, kTextureSets> planeCaches_;
    std::array<bool, kTextureSets> planeCacheTried_{};
    // Per texture set (screen): the layout of the cover mask in that device's stencil, 0 when none is built,
    // -1 when the device has no stencil.
    std::array<int, kTextureSets> coverMasks_{};
    bool playlistLoaded_ = false;
    bool settingsRead_ = false; // by Setup, for the host's first LoadSettings
    std::optional<float> fixedFrameTime_;
    std::optional<int> runSceneIndex_;
    std::optional<int> runBubbleMode_;
    std::optional<int> runFishCount_;

    int bubbleId_ = -1;
    std::array<int, kCausticFrames> causticIds_{};
    int foodId_ = -1;
    std::array<int, 5> pointerIds_{};
    int lightRayId_ = -1;
    int menuId_ = -1;
    std::array<int, OverlayMenu::kButtons> buttonIds_{};

    // The settings dialog's preview.
    IDirect3D9* previewDirect3d_ = nullptr;
    IDirect3DDevice9* previewDevice_ = nullptr;
    std::unique_ptr<TextureSet> previewSet_;
    bool previewDrawing_ = false;
    std::optional<DWORD> previewLastTick_;
};
