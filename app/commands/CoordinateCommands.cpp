/*
 * Converts between latitude and longitude and UTM, in a dialog or for a whole point file, and
 * edits the geographic corners of the first data set. The dialog and the file conversion share the
 * UTM zone stored under "iUTMZone": converting a file to UTM stores it, and converting back needs
 * it. The file conversion reads all numbers first, takes them in pairs, and reports the pairs it
 * had to leave out with the final count. The corner command works on the data set's georeference
 * and derives the UTM and model points from the corners entered.
 */
#include "app/commands/CoordinateCommands.h"

#include "app/CommandFileDialog.h"
#include "app/VoxtraDoc.h"
#include "app/dialogs/DlgCoordinateChange.h"
#include "app/dialogs/DlgCorner.h"
#include "app/dialogs/DlgProgress.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace
{

// Point files of a million pairs take some tens of megabytes; far more is not a point file.
constexpr size_t kMaxPointFileBytes = size_t(1) << 30;

int ModelUnit()
{
    return g_dataSetTable.pGridModel ? g_dataSetTable.pGridModel->iUnit : 0;
}

// Every number of the text in order; text that is not a number is passed over up to the next
// blank, so a header or a stray word converts nothing and never stops the reading.
std::vector<double> NumbersOf(std::string_view text)
{
    // For example, "East North 500 600" gives 500 and 600. Line ends count as blanks, so pairs are
    // formed later from the order of the numbers alone and not by line.
    std::vector<double> numbers;
    size_t pos = 0;
    while (pos < text.size()) {
        double value = 0.0;
        if (ScanField(text, pos, value)) {
            numbers.push_back(value);
            continue;
        }
        // Blanks are passed first and then the word, so a failed scan still moves pos by at least
        // one character and the loop ends.
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        while (pos < text.size() &&
               !(text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    }
    return numbers;
}

// Within -90..90 and -180..180, both finite (NaN compares false).
bool IsLatitudeLongitude(double latitude, double longitude)
{
    return std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
}

// The pairs of a point file that were left out, named in the count's message: the first few by
// their place in the file and their numbers, the rest by their number only.
class COffEarthPairs
{
public:
    void Add(int pair, double first, double second)
    {
        // The count goes on rising after the tenth pair, while the text stops growing, so a file
        // full of bad pairs still gives a short message.
        if (m_count++ < kNamed)
            m_named += Sprintf("\npair %d: %.10g %.10g", pair, first, second);
    }
    std::string Text(const char* what) const
    {
        // Empty when no pair was left out, so the caller can append it without a test.
        if (m_count == 0)
            return {};
        std::string text = Sprintf("\n%d pairs %s and were not converted:", m_count, what) + m_named;
        // With 13 pairs left out, ten are named and the last line says "and 3 more".
        if (m_count > kNamed)
            text += Sprintf("\nand %d more", m_count - kNamed);
        return text;
    }

private:
    static constexpr int kNamed = 10;
    int m_count = 0;
    std::string m_named;
};

void OnCoordinateChange(CommandContext&)
{
    CDlgCoordinateChange dialog;
    dialog.direction = GetProfileInt("General", "CoorinateChangeMethod", 0);
    // Zone 0 is what the dialog starts with when none has been stored.
    int zone = 0;
    GetAppRegistryInt("iUTMZone", zone);
    dialog.zone = zone;
    dialog.feet = ModelUnit();
    // The result is not looked at, since nothing here depends on how the dialog was closed.
    dialog.DoModal();
}

void OnCoordinateChangeFile(CommandContext&)
{
    const std::optional<std::string> path =
        UI().FileOpen(CommandFileDialog(ID_COORDINATE_CHANGE_FILE, "UTM file (*.*)|*.*", "*.*"));
    if (!path)
        return;
    // The output path is built from this folder, so the results land beside the chosen file. A
    // path without a separator leaves the folder as it was.
    const size_t separator = FindLastSeparator(*path);
    if (separator != std::string::npos)
        g_currentFolder = path->substr(0, separator);
    std::string text;
    // The whole file is in memory before the output is opened, and a file over the size limit is
    // refused with its reason.
    const FileReadResult readResult = ReadWholeFileChecked(*path, text, kMaxPointFileBytes);
    if (readResult != FileReadResult::Ok) {
        UI().Message(Sprintf("Unable to open the file \"%s\": %s.", path->c_str(),
                             FileReadReason(*path, readResult).c_str()));
        return;
    }
    const bool latLongToUtm = UI().AskYesNo("Lat-long to UTM (Yes) or UTM to Lat-long (No)?");
    int zone = 0;
    GetAppRegistryInt("iUTMZone", zone);
    // An absent zone reads as 0, and no meridian belongs to it: the output would be wrong.
    if (!latLongToUtm && !IsUtmZone(zone)) {
        UI().Message(Sprintf("The UTM zone %d is not a zone of 1 to 60: convert a latitude and longitude "
                             "to UTM first.",
                             zone));
        return;
    }
    const std::string outputPath =
        JoinPath(g_currentFolder, latLongToUtm ? "UTM.txt" : "latitude_longitude.txt");
    CTextWriter output;
    // Made before the file is opened, because the messages for a failed Open and a failed Close
    // both take their reason from it.
    CWriteProblemNote why;
    if (!output.Open(outputPath)) {
        UI().Message(why.Appended("Unable to open a destination file"));
        return;
    }
    const std::vector<double> numbers = NumbersOf(text);
    const CGeoTools tools;
    int count = 0;
    COffEarthPairs offEarth;
    // A file of up to a gigabyte: the bar moves every few thousand points, the window repainting.
    CDlgProgress window;
    // An odd last number has no partner and is dropped: 7 numbers make 3 pairs.
    const int total = static_cast<int>(numbers.size() / 2);
    const std::string converting = Sprintf("Converting %s", path->c_str());
    // Written as i + 1 < size because size() - 1 would wrap round to a huge value for a file
    // without numbers.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        // Pairs are counted from 1 for the messages: the numbers at index 4 and 5 are pair 3.
        const int pair = static_cast<int>(i / 2) + 1;
        const double first = numbers[i], second = numbers[i + 1];
        bool converted = false;
        if (latLongToUtm) {
            // The range is checked before the conversion in this direction, so a pair outside it
            // neither reaches the output nor changes the zone.
            converted = IsLatitudeLongitude(first, second);
            if (converted) {
                double easting = 0.0, northing = 0.0;
                // The file gives the latitude first but the call takes the longitude first, hence
                // the swapped arguments. The call also sets the zone, which is stored after the
                // loop.
                tools.LatLonToUtm(second, first, easting, northing, zone);
                output.Printf("%.3lf %.3lf\n", easting, northing);
            }
        } else if (std::isfinite(first) && std::isfinite(second)) {
            double latitude = 0.0, longitude = 0.0;
            // Whether a UTM pair lies on the Earth shows only in its result, so here the range is
            // checked after the conversion; only numbers that are not finite are held back before
            // it.
            tools.UtmToLatLon(first, second, zone, longitude, latitude);
            converted = IsLatitudeLongitude(latitude, longitude);
            if (converted)
                output.Printf("%.10lf %.10lf\n", latitude, longitude);
        }
        if (converted)
            ++count;
        else
            offEarth.Add(pair, first, second);
        // The second test makes the bar reach its end: 10000 pairs move it at 4096, 8192 and
        // 10000.
        if (pair % 4096 == 0 || pair == total)
            window.Follow(converting, pair, total);
    }
    // Closed before anything is reported or stored, so a failed write leaves the stored zone alone
    // and claims no converted locations.
    if (!output.Close()) {
        UI().Message(Sprintf("Unable to write %s", why.PathAndReason(outputPath).c_str()));
        return;
    }
    // The zone is the last converted point's; with none converted the stored one stays.
    if (latLongToUtm && count > 0)
        SetAppRegistryInt("iUTMZone", zone);
    UI().Message(Sprintf("%d locations were converted", count) +
                 offEarth.Text(latLongToUtm ? "are not latitudes and longitudes on the Earth"
                                            : "give no latitude and longitude on the Earth"));
}

void OnSetCornerLatLong(CommandContext& context)
{
    // The menu rule asks only for a grid model, so the command can run with no data set in the
    // table and then does nothing.
    COrvandelData3D* first = g_dataSetTable.DataSet(0);
    if (!first)
        return;
    // The empty georeference is only the dialog's preset until OK: Cancel leaves none behind.
    std::unique_ptr<CGeoReference> made;
    // `geo` only borrows: the object belongs to the data set or, when new, to `made`.
    CGeoReference* geo = first->geoReference.get();
    if (!geo) {
        made = std::make_unique<CGeoReference>();
        made->EnsureCornerPoints();
        geo = made.get();
    }
    // The corner pointers are dereferenced below without a test, so they must all exist by now,
    // also in a georeference that was there before.
    geo->EnsureCornerPoints();
    CDlgCorner dialog;
    CDlgCornerFields& f = dialog.Values();
    // The reference is const but the corners are reached through pointers, so the values can still
    // be written through it after OK.
    const auto& c = geo->corners;
    f.bottomLeftLatitude = c[CGeoReference::BottomLeft]->latitude;
    f.bottomLeftLongitude = c[CGeoReference::BottomLeft]->longitude;
    f.bottomRightLatitude = c[CGeoReference::BottomRight]->latitude;
    f.bottomRightLongitude = c[CGeoReference::BottomRight]->longitude;
    f.topLeftLatitude = c[CGeoReference::TopLeft]->latitude;
    f.topLeftLongitude = c[CGeoReference::TopLeft]->longitude;
    f.topRightLatitude = c[CGeoReference::TopRight]->latitude;
    f.topRightLongitude = c[CGeoReference::TopRight]->longitude;
    if (dialog.DoModal() != IDOK)
        return;
    c[CGeoReference::BottomLeft]->latitude = f.bottomLeftLatitude;
    c[CGeoReference::BottomLeft]->longitude = f.bottomLeftLongitude;
    c[CGeoReference::BottomRight]->latitude = f.bottomRightLatitude;
    c[CGeoReference::BottomRight]->longitude = f.bottomRightLongitude;
    c[CGeoReference::TopLeft]->latitude = f.topLeftLatitude;
    c[CGeoReference::TopLeft]->longitude = f.topLeftLongitude;
    c[CGeoReference::TopRight]->latitude = f.topRightLatitude;
    c[CGeoReference::TopRight]->longitude = f.topRightLongitude;
    // Moving the owner does not move the object, so `geo` stays valid for the calls below.
    if (made)
        first->geoReference = std::move(made);
    const int unit = ModelUnit();
    // The UTM points follow from the latitudes and longitudes just stored, so this must come after
    // the corners are written.
    geo->CornersToUtm(unit);
    // The model points need the grid's extents and are left alone without a grid model.
    if (const CGridModel* model = g_dataSetTable.pGridModel)
        geo->SetCornerModelPoints(model->xmin, model->xmax, model->ymin, model->ymax, unit);
    context.doc.UpdateAllViews();
}

} // namespace

std::span<const CommandEntry> CoordinateCommands()
{
    // Static because the returned span only points at the entries, which must live on after the
    // call.
    static const CommandEntry entries[] = {
        {ID_COORDINATE_CHANGE, OnCoordinateChange, {}},
        {ID_COORDINATE_CHANGE_FILE, OnCoordinateChangeFile, {}},
        {ID_SET_CORNER_LAT_LONG, OnSetCornerLatLong,
         [](const CommandContext&) { return OnUpdateGridPresent(g_dataSetTable.pGridModel); }},
    };
    return entries;
}
