// The view's picture exports: the display drawn again into a raster image file, into a picture for
// the clipboard, or into a DXF drawing.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <functional>
#include <span>
#include <string>

struct CImagePixels {
    int width = 0;
    int height = 0;
};

// The display image of a drawn extent (logical units): the extent plus 250 by 200 units, at
// `scale` units per pixel, truncated.
CImagePixels DisplayImagePixels(int drawnWidth, int drawnHeight, float scale);

// The clipboard picture's frame in 0.01 mm: the drawn extent (0.1 mm units) plus 10 mm.
struct CPictureFrame {
    int width = 0;
    int height = 0;
};
CPictureFrame ClipboardFrame(int drawnWidth, int drawnHeight);

// Draws the display into an image and writes it as PNG or BMP by the path's extension, through a
// temporary file. False, with a message and the old file kept, when the extension names no
// format written here or the write fails.
bool SaveDisplayImage(CVoxtraView& view, const std::string& path);

// What the toolkit does with the clipboard picture: puts the PNG and SVG bytes on the clipboard,
// true when it could. Empty until the GUI sets it; the copy then does nothing.
using ClipboardPictureSink = std::function<bool(const std::string& png, const std::string& svg)>;
void SetClipboardPictureSink(ClipboardPictureSink sink);

std::span<const CommandEntry> PictureExportCommands();
