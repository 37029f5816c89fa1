// Picture files of a drawing: PNG and SVG of an image or a recording (the clipboard picture), and
// the raster files of an image (CCairoDC::Image) - PNG, JPEG, BMP and GIF - chosen by the file
// name's extension as the picture exports choose them. The raster files other than PNG write the
// image's ARGB pixels without their alpha; the exports draw on an opaque window colour.
#pragma once

#include <optional>
#include <string>

class CCairoDC;

// The picture of the device size; empty when there is none or it cannot be encoded.
std::string PngBytes(const CCairoDC& picture);
std::string SvgBytes(const CCairoDC& picture);

enum class ImageFileFormat { Png, Jpeg, Bmp, Gif };

// ".png", ".jpg" or ".jpeg", ".bmp", ".gif" in any case; nothing for other names.
std::optional<ImageFileFormat> ImageFileFormatOf(const std::string& path);

// The file's bytes; empty when the image has no pixels or the encoder fails.
std::string ImageFileBytes(const CCairoDC& image, ImageFileFormat format);
