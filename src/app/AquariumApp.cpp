// The application object: construction, settings, message handling, per-screen texture sets, the content
// loaded for every device and released before every reset, and the settings dialog's live preview.
#include "app/AquariumApp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "audio/SoundMenager.h"
#include "common/Globals.h"
#include "common/Random.h"
#include "fish/FoodStore.h"
#include "fish/Model.h"
#include "host/ScreenSettings.h"
#include "host/TextureFont.h"
#include "log/TraceLog.h"
#include "platform/Clock.h"
#include "platform/D3DX.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "res/StringTable.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneModel.h"
#include "scene/StaticModel.h"
#include "scene/Water.h"

namespace {

// The preview timer the settings dialog runs at 20 ms.
constexpr UINT_PTR kPreviewTimer = 12341;
constexpr DWORD kFontFlags = kFontBold;

// Returns the current directory, or an empty string when it cannot be had.
std::string CurrentFolder()
{
    std::array<char, 512> buffer{};
    const DWORD length = GetCurrentDirectory(static_cast<DWORD>(buffer.size()), buffer.data());
    // When the buffer is too small, GetCurrentDirectory returns the size it needs instead of the
    // length written. A length of 512 or more therefore means the buffer holds no usable path.
    return length > 0 && length < buffer.size() ? std::string(buffer.data(), length) : std::string();
}

// config.cfg names the scene and fish folders: a name that would lead out of data/akw or data/fish is
// refused (the scene stays empty, the fish is not loaded) and logged.
bool IsContentFolderName(const std::string& name, const char* what)
{
    // An empty name is refused too: appended to "data/akw/" it would name the parent folder
    // itself.
    if (!name.empty() && IsConfinedPath(name)) {
        return true;
    }
    g_screenSaverLog.Printf("Refused %s folder \"%s\"", what, name.c_str());
    return false;
}

} // namespace

// Sets the state that needs neither a device nor the settings, and makes this object the one
// g_globals.app names. The install folder starts as the current directory and gives way to the
// configured folder in LoadSettings.
AquariumApp::AquariumApp()
    : textureSets_{TextureSet(0), TextureSet(1), TextureSet(2), TextureSet(3), TextureSet(4),
                   TextureSet(5), TextureSet(6), TextureSet(7), TextureSet(8), TextureSet(9)},
      music_(playlist_)
{
    programVersion_ = 1;
    g_screenSaverLog.Printf("Wersja %d", programVersion_);
    rayShapes_ = BuildLightRayShapes();
    // The food store is not a member, so food left by an earlier application object has to be
    // dropped here.
    TheFoodStore().count = 0;
    installFolder_ = CurrentFolder();
    settings_.programFolder = installFolder_;
    // These three callbacks capture this, so the object must stay at its address for as long as
    // settings_ may call them.
    settings_.colourPeriodLoaded = [this](float seconds) { cycle_.period = seconds; };
    settings_.readDisplayValues = [this](HKEY key) { ReadScreenSettings(*this, key); };
    settings_.writeDisplayValues = [this](HKEY key) { WriteScreenSettings(*this, key); };
    g_globals.app = this;
    // The fixed seed makes the random sequence start the same way for each application object.
    SeedRand(0);
    std::array<char, 200> title{};
    if (LoadString(Instance(), 1, title.data(), static_cast<int>(title.size())) > 0) {
        SetWindowTitle(title.data());
    }
    useDepthBuffer_ = true;
    // The frame's cover mask lives in the stencil.
    minStencilBits_ = 1;
}

// Saves the playlist, stops the audio, then frees the content. The global pointers are cleared
// just where they still lead to this object, so a newer object that has already set its own keeps
// them.
AquariumApp::~AquariumApp()
{
    // What Setup decodes ahead and no content load took (a run that ended before its first load).
    D3DXDropPrefetchedTextures();
    // Only a playlist this object read goes back: saving one it never loaded would empty the user's list.
    if (playlistLoaded_) {
        // The playlist file name is relative, so the directory must be the install folder before
        // saving.
        SetCurrentDirectory(installFolder_.c_str());
        playlist_.Save(kPlaylistFileName);
    }
    sound_.reset();
    music_.Close();
    fish_.clear();
    bubbles_.reset();
    water_.reset();
    // The comparison needs the old address, so it comes before scene_ is reset.
    if (g_globals.scene == scene_.get()) {
        g_globals.scene = nullptr;
    }
    scene_.reset();
    // No process-wide reference may lead into this object once it is gone: the next object of a restart
    // points them at its own only as it loads and draws.
    for (TextureSet& set : textureSets_) {
        ReleaseScreenFont(set);
        if (g_globals.textureSet == &set) {
            g_globals.textureSet = nullptr;
        }
    }
    if (previewSet_ != nullptr && g_globals.textureSet == previewSet_.get()) {
        g_globals.textureSet = nullptr;
    }
    if (g_globals.lightColour == &cycle_.Colour()) {
        g_globals.lightColour = nullptr;
    }
    if (g_globals.app == this) {
        g_globals.app = nullptr;
    }
}

// Reads the settings ahead of the host's own setup for the modes that draw, because the list of
// images to decode depends on the configured scene and fish. A mode chosen beforehand is kept;
// otherwise the command line decides it.
HRESULT AquariumApp::Setup(HINSTANCE instance)
{
    if (Mode() == SaverMode::Unset) {
        SetMode(ParseCommandLine(GetCommandLine()));
    }
    if (Mode() == SaverMode::FullScreen || Mode() == SaverMode::Preview ||
        Mode() == SaverMode::WindowedTest) {
        LoadSettings();
        // Tells the next LoadSettings call that its work is already done.
        settingsRead_ = true;
        // The decoding threads take the priority the host gives the saver.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
        SetAudioAfterFirstFrame(true);
        // ContentImagePaths returns paths relative to the install folder and scans the folders at
        // once, so the directory is set first.
        SetCurrentDirectory(installFolder_.c_str());
        D3DXPrefetchTextureFiles(ContentImagePaths());
    }
    return SaverHost::Setup(instance);
}

HRESULT AquariumApp::LoadSettings()
{
    // The flag is good for one call: the first LoadSettings after Setup returns at once and clears
    // it, and the one after that reads the settings again.
    if (settingsRead_) {
        settingsRead_ = false;
        return S_OK;
    }
    // Content problems are shown as message boxes only where someone can click them away.
    if (Mode() == SaverMode::WindowedTest || Mode() == SaverMode::Configure) {
        SetLoaderMessageHandler(&ShowLoaderMessageBox);
    } else {
        SetLoaderMessageHandler(nullptr);
    }
    ::LoadSettings(config_, settings_);
    // A negative cap means the settings hold none, and the host keeps its present value.
    if (settings_.frameRateCap >= 0) {
        SetSettingsFrameRateCap(settings_.frameRateCap);
    }
    installFolder_ = settings_.programFolder;
    // The command line comes last because its scene name is looked up in the scene list just
    // loaded.
    TakeCommandLineSettings();
    return S_OK;
}

// Stores the overrides of this run in the run... members and leaves config_ as it was, so
// SaveSettings never writes a command-line choice into the user's configuration. ShownSceneIndex,
// ShownBubbleMode and SwimmingFishKinds combine the two.
void AquariumApp::TakeCommandLineSettings()
{
    // The settings dialog edits and previews the configuration itself.
    if (Mode() != SaverMode::Preview && Mode() != SaverMode::FullScreen &&
        Mode() != SaverMode::WindowedTest) {
        return;
    }
    const RunSettings& run = CommandLineSettings();
    if (!run.scene.empty()) {
        // A negative index means the name was not found; runSceneIndex_ is then left alone and the
        // installed names are listed on stderr.
        const int index = config_.FindScene(run.scene);
        if (index >= 0) {
            runSceneIndex_ = index;
        } else {
            std::string installed;
            for (const SceneEntry& scene : config_.sceneList) {
                installed += (installed.empty() ? "" : ", ") + scene.name;
            }
            std::fprintf(stderr,
                         "aquarium: no scene \"%s\" is installed (%s); showing the configured scene\n",
                         run.scene.c_str(), installed.empty() ? "none" : installed.c_str());
        }
    }
    runBubbleMode_ = run.bubbleMode;
    if (run.fishCount) {
        // The count is cut to the table size; the message below tells the user when that happened.
        runFishCount_ = std::min(*run.fishCount, Configuration::kFishTable);
        if (*run.fishCount > Configuration::kFishTable) {
            std::fprintf(stderr, "aquarium: at most %d fish swim at once; showing %d\n",
                         Configuration::kFishTable, Configuration::kFishTable);
        }
    }
}

int AquariumApp::ShownSceneIndex() const
{
    return runSceneIndex_.value_or(config_.sceneIndex);
}

int AquariumApp::ShownBubbleMode() const
{
    return runBubbleMode_.value_or(config_.bubbleMode);
}

// Gives one kind index per fish to show. Without a count from the command line this is the
// configured list; with one, the configured kinds are repeated in turn until the count is reached.
// An index may still lie outside fishKindList, so callers check it.
std::vector<int> AquariumApp::SwimmingFishKinds() const
{
    // The count comes from the configuration and is used to step an iterator, so it must be held
    // within the table.
    const int configured = std::clamp(config_.fishCount, 0, Configuration::kFishTable);
    std::vector<int> kinds(config_.fishKinds.begin(), config_.fishKinds.begin() + configured);
    if (!runFishCount_) {
        return kinds;
    }
    // With no fish configured, each installed kind is taken once, in list order, as the pattern to
    // repeat.
    if (kinds.empty()) {
        for (std::size_t k = 0; k < config_.fishKindList.size(); ++k) {
            kinds.push_back(static_cast<int>(k));
        }
    }
    std::vector<int> swimming;
    for (std::size_t i = 0; i < static_cast<std::size_t>(*runFishCount_) && !kinds.empty(); ++i) {
        // With kinds {4, 1} and a count of 5, i % 2 runs 0, 1, 0, 1, 0 and the result is {4, 1, 4,
        // 1, 4}. The loop test on kinds.empty() keeps the remainder from dividing by zero.
        swimming.push_back(kinds[i % kinds.size()]);
    }
    return swimming;
}

namespace {
// Null until SetSettingsDialogRunner is called; ShowSettingsDialog then succeeds without showing
// anything.
AquariumApp::SettingsDialogRunner g_settingsDialogRunner = nullptr;
} // namespace

void AquariumApp::SetSettingsDialogRunner(SettingsDialogRunner runner)
{
    g_settingsDialogRunner = runner;
}

HRESULT AquariumApp::ShowSettingsDialog()
{
    // The dialog edits the playlist, which mp3.cfg otherwise only fills at the first content load: without
    // a preview there is none, and the dialog would show an empty list whose edits never reach the file.
    if (!playlistLoaded_) {
        ReadPlaylist();
    }
    // Just -1 counts as failure; any other result of the dialog, such as a cancel, gives S_OK.
    if (g_settingsDialogRunner != nullptr && g_settingsDialogRunner(MainWindow(), *this) == -1) {
        return E_FAIL;
    }
    return S_OK;
}

LRESULT AquariumApp::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The music player sees every message before the switch, including those that return early
    // below.
    music_.OnTimer(window, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            // Escape also goes on to the host's handler after this, unlike the mouse messages,
            // which end here with 0.
            UserIsBack();
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftDown();
        return 0;
    case WM_LBUTTONUP:
        OnLeftUp();
        return 0;
    case WM_RBUTTONDOWN:
        OnRightDown();
        return 0;
    case WM_MBUTTONDOWN:
        return 0;
    default:
        break;
    }
    return SaverHost::HandleWindowMessage(window, message, wParam, lParam);
}

void AquariumApp::OnScreenSelected(int unit)
{
    // A unit outside the table is ignored, so the previously selected set stays current.
    if (unit < 0 || unit >= kTextureSets) {
        return;
    }
    currentSet_ = &textureSets_[static_cast<std::size_t>(unit)];
    g_globals.textureSet = currentSet_;
}

void AquariumApp::UseDevice(IDirect3DDevice9* device)
{
    g_globals.device = device;
}

// A fixed frame time, when set, replaces the measured one; RenderPreviewFrame uses this to drive
// the animation from its own clock.
float AquariumApp::FrameTime() const
{
    return fixedFrameTime_ ? *fixedFrameTime_ : ElapsedTime();
}

// Makes the font for the set in g_globals.textureSet, so that set must be selected first. The old
// font is released before the new one is stored, which lets this run on every restore without
// leaking.
HRESULT AquariumApp::CreateScreenFont()
{
    TextureSet* set = g_globals.textureSet;
    if (set == nullptr) {
        return E_FAIL;
    }
    ReleaseScreenFont(*set);
    set->font = new TextureFont("Arial", 12, kFontFlags);
    if (FAILED(set->font->Prepare(g_globals.device))) {
        return E_FAIL;
    }
    return set->font->Restore();
}

void AquariumApp::ReleaseScreenFont(TextureSet& set)
{
    // The null test and the reset below make a second call harmless, as when a reset and the
    // destructor both release the same set.
    if (set.font != nullptr) {
        set.font->Destroy();
        delete set.font;
        set.font = nullptr;
    }
}

// Rebuilds what depends on the device and reloads the content with it. Without a device it does
// nothing and reports success.
HRESULT AquariumApp::RestoreDeviceResources()
{
    // A new back buffer, or new content: every screen's cover mask is made again. BuildTextures makes this
    // screen's resampled planes again; another screen's show the same content from its own back buffer.
    coverMasks_.fill(0);
    if (CurrentDevice() != nullptr) {
        g_globals.device = CurrentDevice();
    }
    IDirect3DDevice9* device = g_globals.device;
    if (device == nullptr) {
        return S_OK;
    }
    // An eye at the origin looking along +z with y up gives the identity view, so world and camera
    // coordinates are the same.
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 at(0.0f, 0.0f, 1.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);

    SetCurrentDirectory(installFolder_.c_str());
    g_screenSaverLog.Printf("Path %s", installFolder_.c_str());
    // A font that cannot be made leaves the frame text undrawn; the aquarium itself still runs.
    CreateScreenFont();
    // The order matters: when LoadContent fails, BuildTextures is not run.
    if (FAILED(LoadContent()) || FAILED(BuildTextures())) {
        return E_FAIL;
    }
    return S_OK;
}

// Lists the images to decode ahead: the overlays, then the image files of the shown scene's folder
// and of each swimming kind's folder. It picks scene and fish through the same helpers as
// LoadContent, so it needs the settings and command line already taken.
std::vector<std::string> AquariumApp::ContentImagePaths() const
{
    std::vector<std::string> paths = OverlayImagePaths();
    // Folder names the load would refuse are left out here too.
    const auto addFolder = [&paths](const std::string& folder) {
        WIN32_FIND_DATA found;
        const HANDLE find = FindFirstFile((folder + "/*").c_str(), &found);
        // A folder that is missing or cannot be listed adds no paths.
        if (find == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            const std::string name = found.cFileName;
            const std::size_t dot = name.rfind('.');
            std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
            // Extensions are compared in lower case, so "Fin.TGA" gives "tga" and is taken; a name
            // without a dot gives an empty extension and is skipped. The unsigned char parameter
            // keeps tolower from getting a negative value.
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                (extension == "png" || extension == "tga" || extension == "bmp" || extension == "jpg" ||
                 extension == "jpeg")) {
                paths.push_back(folder + "/" + name);
            }
        } while (FindNextFile(find, &found));
        FindClose(find);
    };
    const int scene = ShownSceneIndex();
    if (scene >= 0 && scene < static_cast<int>(config_.sceneList.size()) &&
        IsConfinedPath(config_.sceneList[static_cast<std::size_t>(scene)].name)) {
        addFolder("data/akw/" + config_.sceneList[static_cast<std::size_t>(scene)].name);
    }
    std::vector<std::string> kinds;
    for (const int kind : SwimmingFishKinds()) {
        if (kind >= 0 && kind < static_cast<int>(config_.fishKindList.size())) {
            const std::string& name = config_.fishKindList[static_cast<std::size_t>(kind)].name;
            // Several fish of one kind share a folder, so each name is scanned once: kinds {4, 1,
            // 4} give two scans.
            if (std::find(kinds.begin(), kinds.end(), name) == kinds.end() && IsConfinedPath(name)) {
                kinds.push_back(name);
                addFolder("data/fish/" + name);
            }
        }
    }
    return paths;
}

// Collects the materials that the loaded scene objects and fish refer to. The pointers belong to
// the material library and not to the set.
std::unordered_set<const Material*> AquariumApp::MaterialsInUse() const
{
    std::unordered_set<const Material*> used;
    if (scene_ != nullptr && scene_->sceneModel != nullptr) {
        for (const SceneObject& object : scene_->sceneModel->objects) {
            if (object.model != nullptr) {
                for (const StaticModelPart& part : object.model->parts) {
                    used.insert(part.material);
                }
            }
        }
    }
    for (const std::unique_ptr<CFish>& fish : fish_) {
        if (fish != nullptr && fish->instance != nullptr) {
            for (const CMeshInstance& mesh : fish->instance->meshes) {
                for (const CElementInstance& element : mesh.elements) {
                    used.insert(element.material);
                }
            }
        }
    }
    // Parts and elements may have no material; removing null once here saves a test at each
    // insert.
    used.erase(nullptr);
    return used;
}

// Replaces the scene, bubbles and fish from the current settings, while the material library and
// running sound are kept. It runs at each device restore as well as for the preview.
HRESULT AquariumApp::LoadContent()
{
    g_globals.device = g_globals.device != nullptr ? g_globals.device : CurrentDevice();
    if (g_globals.materials == nullptr) {
        // One library for the whole process, never freed: the fish stores keep pointers into it across
        // application objects.
        g_globals.materials = new MaterialLibrary;
    }

    fish_.clear();
    const std::string sceneName = LoadScene();
    bubbles_.reset();
    // LoadScene leaves a scene in scene_ even when the folder name was refused, so this needs no
    // null test.
    if (scene_->bubblesEnabled) {
        bubbles_ = std::make_unique<BubbleSystem>();
        bubbles_->Create(config_.bubbleCount);
        bubbles_->ShiftColumn(config_.bubbleColumn);
        bubbles_->bubbleDepth = config_.bubbleDepth;
        bubbles_->SetMode(ShownBubbleMode());
    }

    // An existing sound object means audio already started, so reloading the content does not
    // restart it.
    if (sound_ == nullptr && audioEnabled_) {
        if (audioAfterFirstFrame_) {
            // In the delayed case the sound device is not opened here; just the number of pending
            // steps is recorded.
            audioStepsLeft_ = 2;
        } else {
            StartAudio();
        }
    }

    for (const int kind : SwimmingFishKinds()) {
        auto fish = std::make_unique<CFish>();
        if (kind >= 0 && kind < static_cast<int>(config_.fishKindList.size())) {
            const std::string& name = config_.fishKindList[static_cast<std::size_t>(kind)].name;
            if (IsContentFolderName(name, "fish kind")) {
                fish->Load("data/fish/" + name);
            }
        }
        // The fish is added even when its kind is out of range or its folder refused, so fish_
        // keeps one entry per requested fish. Code that walks the list must allow for one that was
        // never loaded.
        fish_.push_back(std::move(fish));
    }
    if (runSceneIndex_ || runBubbleMode_ || runFishCount_) {
        g_screenSaverLog.Printf("Command line: scene \"%s\", %d fish, bubble mode %d", sceneName.c_str(),
                                static_cast<int>(fish_.size()), ShownBubbleMode());
    }

    // The flag lives in g_globals, so this save happens once per process and not at each reload or
    // restart. It writes config_, without the command line's overrides.
    if (!g_globals.settingsSaved) {
        g_globals.settingsSaved = true;
        SaveSettings(config_, settings_);
    }
    return S_OK;
}

// Replaces the scene and its water and returns the scene's folder name, which is empty when the
// index is out of range.
std::string AquariumApp::LoadScene()
{
    // The fish, the food and the bubbles read the scene through g_globals at every use, so they stay
    // across the change; the water surface is the scene's own.
    water_.reset();
    scene_ = std::make_unique<AquariumScene>();
    // The assignment above has just destroyed the old scene, so the global pointer must be moved
    // before anything reads the scene through it.
    g_globals.scene = scene_.get();
    const int sceneIndex = ShownSceneIndex();
    std::string sceneName = sceneIndex >= 0 && sceneIndex < static_cast<int>(config_.sceneList.size())
                                ? config_.sceneList[static_cast<std::size_t>(sceneIndex)].name
                                : std::string();
    // An empty name from a bad index is refused here too, which leaves the new scene unloaded.
    if (IsContentFolderName(sceneName, "scene")) {
        scene_->Load("data/akw/" + sceneName);
    }
    // The parameters are looked at after Load; a scene without them gets no water surface, so
    // water_ may be null.
    if (scene_->waterParams) {
        const WaterParams& w = *scene_->waterParams;
        water_ = std::make_unique<WaterSurface>();
        water_->Create(100, w.width, w.depth, w.heightNear, w.heightFar, w.depth, 0.11764706f);
    }
    return sceneName;
}

// Starts the looping background sound and then the music. The sound file is added even when sound
// is switched off; loopingSound_ is then null.
void AquariumApp::StartAudio()
{
    sound_ = std::make_unique<CSoundMenager>();
    sound_->Init(MainWindow());
    const std::string soundPath = "data/sound/" + config_.soundName + ".wav";
    CSoundMenagerFile* sound = sound_->AddFile(soundPath.c_str(), 0);
    loopingSound_ = config_.soundOn ? sound_->Play(sound, true, config_.soundVolume) : nullptr;

    // music_ was built on playlist_, so the list is filled before the first track is asked for.
    ReadPlaylist();
    music_.Init(MainWindow());
    if (config_.musicOn) {
        music_.PlayNextTrack();
        music_.SetVolume(config_.musicVolume);
    }
}

void AquariumApp::ReadPlaylist()
{
    SetCurrentDirectory(installFolder_.c_str());
    playlist_.Load(kPlaylistFileName);
    // This flag is what allows the destructor to write the playlist back.
    playlistLoaded_ = true;
}

// Releases the current screen's resources and no other's, so each screen must be selected before
// its own release. The scene and fish objects stay.
HRESULT AquariumApp::ReleaseDeviceResources()
{
    if (currentSet_ != nullptr) {
        planeCaches_[CurrentSetIndex()].Release();
        if (scene_ != nullptr) {
            // The scene must stop referring to the plane cache that was just released.
            scene_->UsePlaneCache(nullptr);
        }
        ReleaseScreenFont(*currentSet_);
        currentSet_->ReleaseTextures();
    }
    return S_OK;
}

// Creates a device on the dialog's control and loads the same content the saver shows. On failure
// both preview pointers are null again, which makes RenderPreviewFrame return at once.
HRESULT AquariumApp::OpenPreview(HWND control)
{
    previewDirect3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (previewDirect3d_ == nullptr) {
        return E_FAIL;
    }
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    // A machine whose only GL driver is the software one has no hardware device; the preview then draws on
    // the software device rather than not at all.
    HRESULT created = previewDirect3d_->CreateDevice(
        0, D3DDEVTYPE_HAL, control, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &previewDevice_);
    if (FAILED(created)) {
        created = previewDirect3d_->CreateDevice(
            0, D3DDEVTYPE_SW, control, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &previewDevice_);
    }
    if (FAILED(created)) {
        previewDirect3d_->Release();
        previewDirect3d_ = nullptr;
        previewDevice_ = nullptr;
        return E_FAIL;
    }
    // CreateScreenFont and LoadContent take the device and texture set from g_globals, so both are
    // set before those calls.
    g_globals.device = previewDevice_;
    // The preview's set takes the number just past the screens' sets, which count from 0.
    previewSet_ = std::make_unique<TextureSet>(kTextureSets);
    currentSet_ = previewSet_.get();
    g_globals.textureSet = currentSet_;
    SetCurrentDirectory(installFolder_.c_str());
    g_screenSaverLog.Printf("Path %s", installFolder_.c_str());
    CreateScreenFont();
    LoadContent();
    BuildTextures();
    // With no last tick, the first frame advances by zero instead of by the time spent loading.
    previewLastTick_.reset();
    return S_OK;
}

void AquariumApp::RenderPreviewFrame()
{
    // Drawing may lead back here, for example through a timer message handled meanwhile; the flag
    // makes such a nested call return.
    if (previewDrawing_ || previewDevice_ == nullptr) {
        return;
    }
    previewDrawing_ = true;
    const DWORD now = GetTickCount();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    const DWORD milliseconds = previewLastTick_ ? now - *previewLastTick_ : 0;
    previewLastTick_ = now;
    const std::optional<float> measured = fixedFrameTime_;
    // FrameTime returns this value while the frame is made, so 20 ms become 0.02 s. The previous
    // setting is put back after Present.
    fixedFrameTime_ = static_cast<float>(milliseconds) * 0.001f;
    // These pointers are shared by the whole process and may have changed since the last preview
    // frame.
    g_globals.device = previewDevice_;
    g_globals.textureSet = currentSet_;
    AdvanceFrame();
    DrawFrame();
    previewDevice_->Present(nullptr, nullptr, nullptr, nullptr);
    fixedFrameTime_ = measured;
    previewDrawing_ = false;
}

// Takes the preview down in the reverse order of its making: resources, content, texture set,
// device, and last the Direct3D object. The timer is stopped even when no preview was opened.
void AquariumApp::ClosePreview(HWND dialog)
{
    KillTimer(dialog, kPreviewTimer);
    if (previewDevice_ == nullptr) {
        return;
    }
    g_globals.device = previewDevice_;
    // This works on currentSet_, so it must come before previewSet_ is destroyed and while the
    // device still exists.
    ReleaseDeviceResources();
    fish_.clear();
    bubbles_.reset();
    water_.reset();
    // Cleared before the scene is freed, so no reader can follow the pointer to a destroyed scene.
    g_globals.scene = nullptr;
    scene_.reset();
    previewSet_.reset();
    currentSet_ = nullptr;
    g_globals.textureSet = nullptr;
    previewDevice_->Release();
    previewDevice_ = nullptr;
    previewDirect3d_->Release();
    previewDirect3d_ = nullptr;
    g_globals.device = nullptr;
}
