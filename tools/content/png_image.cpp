// PNG reading and writing with libpng's simplified interface.
#include "tools/content/png_image.h"

#include <png.h>

#include <cstring>

namespace content {

// Loads and saves RGBA pictures through libpng, which converts other PNG colour types to 8-bit
// RGBA on reading. Failures return false with a message if the caller passed error; a failed
// decode has already resized out.
bool ReadPng(const std::string& path, RgbaImage& out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = int(image.width);
  out.height = int(image.height);
  // The size macro depends on image.format, so the format must be set first.
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    if (error) *error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const RgbaImage& img, std::string* error) {
  // libpng is given only the dimensions, so a short buffer would be read past its end.
  if (img.rgba.size() != std::size_t(img.width) * img.height * 4) {
    if (error) *error = "size does not match the pixels";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(img.width);
  image.height = png_uint_32(img.height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, img.rgba.data(), 0, nullptr)) {
    if (error) *error = image.message;
    return false;
  }
  return true;
}

}  // namespace content
