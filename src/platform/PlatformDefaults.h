// The backends a program gets when it installs none itself. Internal to the platform layer: each library
// flavour defines these once, aq_platform with the native backends (sdl2/NativeDefaults.cpp) and
// aq_platform_fake with the fakes (fake/FakeDefaults.cpp).
#pragma once

#include <memory>

class WindowBackend;
class MonitorSource;
class MessageBoxPresenter;
class ShellLauncher;

std::unique_ptr<WindowBackend> CreateDefaultWindowBackend();
std::unique_ptr<MonitorSource> CreateDefaultMonitorSource();
std::unique_ptr<MessageBoxPresenter> CreateDefaultMessageBoxPresenter();
std::unique_ptr<ShellLauncher> CreateDefaultShellLauncher();
