// The SDL2 backends, internal to the platform layer.
#pragma once

#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/WindowBackend.h"

#include <memory>

std::unique_ptr<WindowBackend> CreateSdlWindowBackend();
std::unique_ptr<MonitorSource> CreateSdlMonitorSource();
std::unique_ptr<MessageBoxPresenter> CreateSdlMessageBoxPresenter();
