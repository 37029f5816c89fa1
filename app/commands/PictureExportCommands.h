// The view's picture exports: the display drawn again into a raster image file, into a picture for
// the clipboard, or into a DXF drawing.
#pragma once

#include "app/commands/CommandRegistry.h"

#include "foundation/contracts/QuellionDC.h"

#include <functional>
#include <span>
#include <string>

struct CImagePixels {
    int width = 0;
    int height = 0;
};

// The display image of a drawn extent (logical units): the extent plus 250 by 200 units, at
// `scale` units per pixel, truncated. The clipboard picture has the same size.
CImagePixels DisplayImagePixels(int drawnWidth, int drawnHeight, float scale);

// Draws the display into an image and writes it as PNG, JPEG, BMP or GIF by the path's extension,
// through a temporary file. In 3D the image holds the whole picture, also where it reaches past the
// window. False, with the old file kept, when the extension names no format written here or the
// write fails; `report` says so in a message.
bool SaveDisplayImage(CVoxtraView& view, const std::string& path, bool report = true);

// What the toolkit does with the clipboard picture: puts the PNG and SVG bytes on the clipboard,
// true when it could. Empty until the GUI sets it; the copy then does nothing.
using ClipboardPictureSink = std::function<bool(const std::string& png, const std::string& svg)>;
void SetClipboardPictureSink(ClipboardPictureSink sink);

// The KML overlay's image beside the KML file: "<base>.png", else the first "<base>-<k>.png"
// (k = 0, 1, ...) that does not exist, so an existing image is never replaced. href is the
// relative name.
std::string FreeKmlImagePath(const std::string& folder, const std::string& base, std::string& href);

// The plan map for the KML image: the size of the cell area of the last 2D drawing (logical
// units, one per pixel) and the drawing of that area alone at the origin, y up, which returns the
// map's title. Set by the part that owns the map drawing; without it the KML export only says so.
struct CKmlPlanPicture {
    std::function<void(int& width, int& height)> drawnSize;
    std::function<std::string(CQuellionDC& dc)> draw;
};
void SetKmlPlanPicture(CKmlPlanPicture picture);

// Images wider or higher than this are drawn scaled down to it.
inline constexpr int kMaxKmlImageSide = 8192;

std::span<const CommandEntry> PictureExportCommands();
