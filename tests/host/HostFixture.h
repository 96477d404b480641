// A fixture of fake screens for host tests: fake windows and monitors, and a scripted adapter per monitor
// (its monitor handle matching), installed as the Direct3D object's adapters.
#pragma once

#include "TestHost.h"

#include "platform/AdapterSource.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fakegfx/FakeAdapterSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8, UINT refresh = 60)
{
    return D3DDISPLAYMODE{width, height, refresh, format};
}

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallWindowBackend(std::make_unique<FakeWindowBackend>());
        InstallMonitorSource(std::make_unique<FakeMonitorSource>());
        InstallMessageBoxPresenter(std::make_unique<RecordingMessageBoxPresenter>());
        DrainMessages();
    }

    void TearDown() override
    {
        host_.reset();
        InstallAdapterSource(nullptr);
        DrainMessages();
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    }

    // Handles every waiting message (a WM_QUIT is dropped).
    static void DrainMessages()
    {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (m.message != WM_QUIT) {
                DispatchMessage(&m);
            }
        }
    }

    // A monitor over `bounds` and its adapter; returns the adapter description to adjust before Install.
    AdapterDescription& AddScreen(const RECT& bounds, std::vector<D3DDISPLAYMODE> modes, bool hal = true,
                                  bool sw = false)
    {
        FakeMonitors().AddMonitor(bounds, FakeMonitors().devices.empty());
        const HMONITOR monitor = MonitorFromRect(&bounds, MONITOR_DEFAULTTONULL);
        adapters_.push_back(FakeAdapterSource::MakeAdapter(static_cast<UINT>(bounds.right - bounds.left),
                                                           static_cast<UINT>(bounds.bottom - bounds.top),
                                                           std::move(modes), hal, sw, monitor));
        return adapters_.back();
    }

    // Installs the adapters and makes the host; Setup is left to the test.
    TestHost& MakeHost(SaverMode mode)
    {
        source_ = std::make_shared<FakeAdapterSource>(adapters_);
        source_->SetWindowClientSize([](HWND window, SIZE* size) {
            RECT client;
            if (!GetClientRect(window, &client)) {
                return false;
            }
            *size = SIZE{client.right - client.left, client.bottom - client.top};
            return true;
        });
        InstallAdapterSource(source_);
        host_ = std::make_unique<TestHost>();
        host_->SetMode(mode);
        return *host_;
    }

    TestHost& SetUpHost(SaverMode mode)
    {
        TestHost& host = MakeHost(mode);
        host.Setup(nullptr);
        return host;
    }

    std::vector<AdapterDescription> adapters_;
    std::shared_ptr<FakeAdapterSource> source_;
    std::unique_ptr<TestHost> host_;
};
