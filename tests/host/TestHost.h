// A host for tests: records the operations the frame loop calls, in order, and fails the ones a test asks
// to fail. Shared by the host tests.
#pragma once

#include "host/SaverHost.h"

#include <set>
#include <string>
#include <vector>

class TestHost : public SaverHost {
public:
    TestHost() { useDepthBuffer_ = true; }

    HRESULT LoadSettings() override { return Note("LoadSettings"); }
    void OnScreenSelected(int unit) override { selected = unit; }
    HRESULT InitialiseScene() override { return Note("InitialiseScene"); }
    HRESULT AdvanceFrame() override { return Note("Advance"); }
    HRESULT FinalShutdown() override { return Note("FinalShutdown"); }
    HRESULT ShowSettingsDialog() override { return Note("ShowSettingsDialog"); }
    // Per-screen operations are noted with the current unit: "Draw1".
    HRESULT CreateDeviceResources() override { return NoteUnit("Create"); }
    HRESULT RestoreDeviceResources() override { return NoteUnit("Restore"); }
    HRESULT DrawFrame() override
    {
        if (++draws == closeAfterDraws) {
            PostMessage(MainWindow(), WM_CLOSE, 0, 0);
        }
        return NoteUnit("Draw");
    }
    HRESULT ReleaseDeviceResources() override { return NoteUnit("Release"); }
    HRESULT DestroyDeviceResources() override { return NoteUnit("Destroy"); }

    // Operations noted since the last call, then forgotten.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
    std::set<std::string> failing;
    int selected = -1;
    int draws = 0;
    int closeAfterDraws = 0; // DrawFrame posts WM_CLOSE to the main window on this draw

private:
    HRESULT Note(const std::string& operation)
    {
        log.push_back(operation);
        return failing.count(operation) != 0 ? E_FAIL : S_OK;
    }
    HRESULT NoteUnit(const std::string& operation)
    {
        log.push_back(operation + std::to_string(selected));
        return failing.count(operation) != 0 || failing.count(operation + std::to_string(selected)) != 0
                   ? E_FAIL
                   : S_OK;
    }
};
