#pragma once
// PNG files of frames.

#include <filesystem>
#include <vector>

#include "common/result.h"

namespace skirmish {

// Writes RGBA rows (top first) as a PNG; an error names the file.
Status writePng(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgba);

}  // namespace skirmish
