// Raster picture files of an image (CCairoDC::Image): PNG, JPEG, BMP and GIF, chosen by the file
// name's extension as the picture exports choose them. The image's ARGB pixels are written without
// their alpha; the exports draw on an opaque window colour.
#pragma once

#include <optional>
#include <string>

class CCairoDC;

enum class ImageFileFormat { Png, Jpeg, Bmp, Gif };

// ".png", ".jpg" or ".jpeg", ".bmp", ".gif" in any case; nothing for other names.
std::optional<ImageFileFormat> ImageFileFormatOf(const std::string& path);

// The file's bytes; empty when the image has no pixels or the encoder fails.
std::string ImageFileBytes(const CCairoDC& image, ImageFileFormat format);
