// The --size WxH value of aq_preview's two modes, read strictly: a size the device cannot make, or text that
// is not a size, is refused with a line saying why instead of wrapping or being read in part.
#pragma once

#include <string>

inline constexpr unsigned kMinPreviewSide = 16;
inline constexpr unsigned kMaxPreviewSide = 8192;

// Reads `text` as WIDTHxHEIGHT: two decimal numbers of digits alone (no sign, no spaces, nothing after
// them) joined by 'x', each from kMinPreviewSide to kMaxPreviewSide. On success sets both and returns an
// empty string; otherwise leaves them as they were and returns the reason, a line for stderr without its
// newline.
std::string ParsePreviewSize(const char* text, unsigned& width, unsigned& height);
