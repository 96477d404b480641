// Starting a program without a shell, internal to the platform layer.
#pragma once

#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH) with the argument vector and reaps it in the background. Returns
// false when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);
