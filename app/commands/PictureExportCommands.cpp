/*
 * Draws the display or the plan map again into an off-screen device and hands the result on as a
 * file or as clipboard bytes. The single image command and the camera turn both go through
 * SaveDisplayImage; the KML export draws with functions supplied from outside, and the DXF export
 * lets the view draw into a CCadxy. Those supplied functions and the clipboard sink sit in
 * function statics that the setters fill, and either may be empty. Both raster file exports raise
 * m_bExporting while they draw and lower it before any message about the write.
 */
#include "app/commands/PictureExportCommands.h"

#include "app/CommandFileDialog.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/drawing/Cadxy.h"
#include "app/drawing/CairoDC.h"
#include "app/drawing/ImageFiles.h"
#include "app/drawing/Scene3D.h"
#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "geo/georef/KmlGroundOverlay.h"
#include "model/DataSetTable.h"
#include "model/section/OrvandelData3D.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"
#include "platform/xml/XmlException.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace
{

// Serves as the base of the image's file name and is also passed to WriteKmlGroundOverlay, so a
// change reaches both.
constexpr const char* kKmlImageName = "test";

// A function static exists from its first use, so the setter may be called at any time. Its two
// functions start empty, and calling an empty std::function throws, hence the tests in OnSaveKml.
CKmlPlanPicture& PlanPicture()
{
    static CKmlPlanPicture picture;
    return picture;
}

bool HasFourCorners(const CGeoReference* geo)
{
    return geo && geo->corners[0] && geo->corners[1] && geo->corners[2] && geo->corners[3];
}

// The image is written before the KML file, so a failed image write ends the export before a KML
// file could refer to it.
void OnSaveKml(CommandContext& context)
{
    // Needed even when the global georeference later supplies the box, since that choice is made
    // only at the end and this one is the fallback.
    CGeoReference* geo = g_dataSetTable.FirstGeoReference();
    if (!geo)
        return;
    const std::optional<std::string> kmlPath =
        UI().FileSave(CommandFileDialog(ID_SAVE_KML, "KML file (.kml)|*.kml|all file|*.*", "*.kml"));
    if (!kmlPath)
        return;
    const size_t separator = FindLastSeparator(*kmlPath);
    const std::string folder = separator == std::string::npos ? std::string() : kmlPath->substr(0, separator);
    std::string href;
    const std::string imagePath = FreeKmlImagePath(folder, kKmlImageName, href);

    const CKmlPlanPicture& picture = PlanPicture();
    int width = 0, height = 0;
    if (picture.drawnSize)
        picture.drawnSize(width, height);
    // Tested before the size: without any functions the size is zero too, and the message about an
    // undrawn map would mislead.
    if (!picture.draw) {
        UI().Message("The plan map cannot be drawn into an image in this build.");
        return;
    }
    if (width <= 0 || height <= 0) {
        UI().Message("No plan map has been drawn yet: show a plan view before saving it to a KML file.");
        return;
    }
    // One logical unit per pixel, unless a side would pass the limit: then fewer pixels for the
    // same drawing.
    const double unitsPerPixel =
        std::max(1.0, static_cast<double>(std::max(width, height)) / kMaxKmlImageSide);
    // A map of 10000 by 4000 units gives about 1.22 units per pixel and an image of 8192 by 3276.
    // The lower bound of 1 keeps a very thin map from being truncated to zero pixels.
    const int pixelsX = std::max(1, static_cast<int>(width / unitsPerPixel));
    const int pixelsY = std::max(1, static_cast<int>(height / unitsPerPixel));
    CViewDisplayState& display = context.display;
    display.m_bExporting = 1;
    CCairoDC image = CCairoDC::Image(pixelsX, pixelsY, unitsPerPixel);
    std::string title;
    bool written = false;
    CWriteProblemNote why;
    if (image.HasDevice()) {
        const CBrush window{BS_SOLID, RGB(255, 255, 255)};
        // The fill is in logical units, not pixels, so it takes the full width and height even
        // when the image is scaled down. It comes first so that whatever the map leaves bare is
        // white.
        image.FillRect(CRect{0, 0, width, -height}, &window);
        title = picture.draw(image);
        written = WriteFileAtomically(imagePath, PngBytes(image));
    }
    display.m_bExporting = 0;
    if (!written) {
        UI().Message(Sprintf("Unable to write %s", why.PathAndReason(imagePath).c_str()));
        return;
    }
    std::array<double, 5> box{};
    const CGeoReference* global = context.doc.m_pGlobalGeoReference.get();
    // The topography builder alone makes the global georeference, whatever the .geo flag says.
    if (context.doc.m_bGeoUtm == 1 && HasFourCorners(global)) {
        // Bottom and top latitude are read from the left corners, left and right longitude from
        // the bottom corners; the last entry is 0.
        box = {global->corners[CGeoReference::BottomLeft]->latitude,
               global->corners[CGeoReference::TopLeft]->latitude,
               global->corners[CGeoReference::BottomLeft]->longitude,
               global->corners[CGeoReference::BottomRight]->longitude, 0.0};
    } else {
        geo->PrepareKml(box);
    }
    try {
        WriteKmlGroundOverlay(*kmlPath, href, title, kKmlImageName, box);
    } catch (const CXmlException&) {
        UI().Message(Sprintf("Unable to write %s", why.PathAndReason(*kmlPath).c_str()));
    }
}

// Requires a georeference and a 2D mode other than 1 and 2. Whether a plan map can be drawn, and
// has been, is found out only when the command runs.
bool SaveKmlState(const CommandContext& context)
{
    const int mode = context.doc.m_iMode2D;
    return g_dataSetTable.FirstGeoReference() != nullptr && mode != 1 && mode != 2;
}

ClipboardPictureSink& Sink()
{
    static ClipboardPictureSink sink;
    return sink;
}

void OnCopyToClipboard(CommandContext& context)
{
    CVoxtraView& view = context.view;
    const CViewDisplayState& display = context.display;
    // The display image's extent: the drawn extent alone leaves out the X-axis caption and the
    // corner label, which lie in the image's margins.
    const float scale = GetImagePixelScale();
    const CImagePixels pixels = DisplayImagePixels(display.m_nDrawnWidth, display.m_nDrawnHeight, scale);
    // One recording yields both the PNG and the SVG, so the two show the same drawing.
    CCairoDC picture = CCairoDC::Recording(pixels.width, pixels.height, scale);
    if (!picture.HasDevice())
        return;
    view.DrawModel(picture, 1);
    if (Sink())
        Sink()(PngBytes(picture), SvgBytes(picture));
}

// The format follows from the extension of the returned path, not from the filter picked in the
// dialog.
void OnSaveDisplayImage(CommandContext& context)
{
    const std::optional<std::string> path = UI().FileSave(CommandFileDialog(
        ID_SAVE_DISPLAY_IMAGE,
        "Portable Network Graphic file (PNG)|*.png|JPEG file|*.jpg|Bitmap file|*.bmp|GIF file|*.gif",
        "*.png"));
    if (path)
        SaveDisplayImage(context.view, *path);
}

// Failure can show when the file is opened or only when it is closed, so both results are checked.
void OnSaveDxf(CommandContext& context)
{
    const std::optional<std::string> path =
        UI().FileSave(CommandFileDialog(ID_SAVE_DXF, "DXF file(*.dxf)|*.dxf|All files(*.*)|*.*", "*.dxf"));
    if (!path)
        return;
    CCadxy dxf;
    CWriteProblemNote why;
    if (!dxf.OpenDxf(*path, 0, 300, 0, 300, 1, 0)) {
        UI().Message(Sprintf("Unable to write %s", why.PathAndReason(*path).c_str()));
        return;
    }
    context.view.DrawModel(dxf, 0);
    if (!dxf.CloseDxf())
        UI().Message(Sprintf("Unable to write %s", why.PathAndReason(*path).c_str()));
}

// One full turn of the camera, one image per horizontal angle; the turn ends where it began.
void OnSave3DDisplayImages(CommandContext& context)
{
    CVoxtraView& view = context.view;
    CViewDisplayState& display = context.display;
    // The timer's step depends on this direction, so it is forced forward for the turn and put
    // back afterwards.
    const int forward = display.m_bRotateForward;
    display.m_bRotateForward = 1;
    int count = 0;
    // The camera steps before each save: image_00 shows the angle after the current one, and the
    // last image shows the starting angle. Files of the same names in the current folder are
    // replaced.
    for (int i = 0; i < CScene3D::kAngleCount; ++i) {
        const std::string path = JoinPath(g_currentFolder, Sprintf("image_%02d.png", i));
        // The rotation's step: the next horizontal angle, wrapping.
        view.OnTimer(CVoxtraView::kRotationTimer);
        // The count at the end tells of images that could not be written.
        if (SaveDisplayImage(view, path, false))
            ++count;
    }
    display.m_bRotateForward = forward;
    UI().Message(Sprintf("%d PNG files were saved.", count));
}

// A data set is enough without a grid, unlike the clipboard copy, which looks at the grid alone.
bool SaveDxfState(const CommandContext&)
{
    return OnUpdateGridPresent(g_dataSetTable.pGridModel) || g_dataSetTable.count > 0;
}

} // namespace

// A drawn extent of 1000 by 601 at scale 2 gives 1250 / 2 = 625 by 801 / 2 = 400 pixels, the half
// being cut off. The scale must not be zero.
CImagePixels DisplayImagePixels(int drawnWidth, int drawnHeight, float scale)
{
    const float width = static_cast<float>(drawnWidth + 250);
    const float height = static_cast<float>(drawnHeight + 200);
    return {static_cast<int>(width / scale), static_cast<int>(height / scale)};
}

// The format is settled before anything is drawn, so an unknown extension costs no render and
// leaves the display state alone.
bool SaveDisplayImage(CVoxtraView& view, const std::string& path, bool report)
{
    CViewDisplayState& display = view.Display();
    const std::optional<ImageFileFormat> format = ImageFileFormatOf(path);
    if (!format) {
        if (report)
            UI().Message(Sprintf("Unable to write %s: only PNG, JPEG, BMP and GIF images can be written",
                                 path.c_str()));
        return false;
    }
    const float scale = GetImagePixelScale();
    display.m_bExporting = 1;
    CCairoDC image;
    // A 3D render reaches as far as the whole picture does, which may be past the extent the
    // image was sized from (the window shows only a part): then the image is made again at the
    // size that render reported.
    for (int pass = 0; pass < 2; ++pass) {
        const CImagePixels pixels = DisplayImagePixels(display.m_nDrawnWidth, display.m_nDrawnHeight, scale);
        image = CCairoDC::Image(pixels.width, pixels.height, scale);
        if (!image.HasDevice())
            break;
        const CBrush window{BS_SOLID, RGB(255, 255, 255)};
        // The 250 and 200 must match those in DisplayImagePixels, or the white ground would not
        // fit the image.
        image.FillRect(CRect{0, 0, display.m_nDrawnWidth + 250, -(display.m_nDrawnHeight + 200)}, &window);
        view.DrawModel(image, 1);
        // DrawModel may have changed the drawn extent. At scale 1, an image sized for 800 by 600
        // has 1050 by 800 pixels; if the render reports 1200 by 600, 1450 by 800 are needed and a
        // second pass follows. In 2D the first pass is final.
        const CImagePixels reached = DisplayImagePixels(display.m_nDrawnWidth, display.m_nDrawnHeight, scale);
        if (display.m_b3D != 1 || (reached.width <= pixels.width && reached.height <= pixels.height))
            break;
    }
    bool written = false;
    CWriteProblemNote why;
    if (image.HasDevice())
        written = WriteFileAtomically(path, ImageFileBytes(image, *format));
    display.m_bExporting = 0;
    if (!written && report)
        UI().Message(Sprintf("Unable to write %s", why.PathAndReason(path).c_str()));
    return written;
}

// With test.png and test-0.png present, the result is test-1.png. The path and href change
// together, so the relative name belongs to the returned file.
std::string FreeKmlImagePath(const std::string& folder, const std::string& base, std::string& href)
{
    href = base + ".png";
    std::string path = JoinPath(folder, href);
    // A name is taken by anything there, a dangling or looping link too; a path that cannot be
    // looked at ends the search, and the write then reports it.
    auto taken = [](const std::string& candidate) {
        std::error_code error;
        // symlink_status looks at the link itself; status would follow it and report a dangling
        // link as not found.
        const auto status = std::filesystem::symlink_status(candidate, error);
        return !error && status.type() != std::filesystem::file_type::not_found;
    };
    for (int k = 0; taken(path); ++k) {
        href = Sprintf("%s-%d.png", base.c_str(), k);
        path = JoinPath(folder, href);
    }
    return path;
}

// Both functions are needed: with draw alone the size stays zero and the export stops with a
// message.
void SetKmlPlanPicture(CKmlPlanPicture picture)
{
    PlanPicture() = std::move(picture);
}

void SetClipboardPictureSink(ClipboardPictureSink sink)
{
    Sink() = std::move(sink);
}

// The table is static because the returned span only points at it and must outlive the call.
std::span<const CommandEntry> PictureExportCommands()
{
    static const CommandEntry entries[] = {
        {ID_COPY_TO_CLIPBOARD, OnCopyToClipboard,
         [](const CommandContext&) { return OnUpdateGridPresent(g_dataSetTable.pGridModel); }},
        {ID_SAVE_DISPLAY_IMAGE, OnSaveDisplayImage, {}},
        {ID_SAVE_DXF, OnSaveDxf, SaveDxfState},
        {ID_SAVE_KML, OnSaveKml, SaveKmlState},
        {ID_SAVE_3D_IMAGES, OnSave3DDisplayImages,
         [](const CommandContext& context) { return context.display.m_b3D == 1; }},
    };
    return entries;
}
