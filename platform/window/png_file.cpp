/*
 * Encodes an RGBA frame as a PNG in memory, with append collecting stb's output, and then writes
 * the bytes to disk in one go. As the file is opened after encoding, a failed encode leaves an
 * existing file untouched.
 */
#include "platform/window/png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <fstream>

namespace skirmish {

namespace {

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Status writePng(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return Status::failure("no frame to write to " + file.string());
  }
  std::vector<unsigned char> png;
  if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0) {
    return Status::failure("could not encode " + file.string());
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffer, so a late write error shows in the test below, as does a failed
  // open.
  out.close();
  if (!out) return Status::failure("could not write " + file.string());
  return Status::success();
}

}  // namespace skirmish
