// The clipboard side of "Copy to clipboard": the picture goes on the desktop clipboard as PNG and
// as SVG, so that raster and vector programs can both paste it.
#include "app/commands/PictureExportCommands.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace
{

bool PutOnClipboard(const std::string& png, const std::string& svg)
{
    wxClipboardLocker lock;
    if (!lock)
        return false;
    auto* both = new wxDataObjectComposite;
    auto* pngData = new wxCustomDataObject(wxDataFormat("image/png"));
    pngData->SetData(png.size(), png.data());
    auto* svgData = new wxCustomDataObject(wxDataFormat("image/svg+xml"));
    svgData->SetData(svg.size(), svg.data());
    both->Add(pngData, true);
    both->Add(svgData);
    // The clipboard owns the data from here on.
    return wxTheClipboard->SetData(both);
}

const bool registered = [] {
    SetClipboardPictureSink(PutOnClipboard);
    return true;
}();

} // namespace
