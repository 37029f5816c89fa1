/*
 * The tests write KML ground overlays and read them back in three ways: as raw bytes, through
 * pugixml and, where it is installed, through the gdalinfo program. WriteKmlGroundOverlay gets a
 * path, an image reference, the overlay's name, the folder's name and a five-value box, which is
 * fixed in most tests and comes from PrepareKml in the last. Failure is reported by CXmlException,
 * and an existing file must then stay as it was. The helpers further down find and run gdalinfo
 * and pick the corners out of its report.
 */
#include "geo/georef/KmlGroundOverlay.h"
#include "support/ScriptedUserInteraction.h"

#include "GeoReferenceTestSupport.h"
#include "geo/georef/GeoReference.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlException.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pugixml.hpp>
#include <sys/resource.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves the declaration of environ to the program. RunProgram needs it to hand its own
// environment to the child.
extern char** environ;

namespace
{

// The order is south, north, west, east, rotation, all in degrees, as PrepareKml fills it.
const std::array<double, 5> kBox = {35.0, 35.01, 139.0, 139.02, 12.5};

class KmlGroundOverlayTest : public GeoFolderTest
{
};

// Names come in document order, and text nodes are skipped, so a comparison checks the order of
// the elements whatever the whitespace between them.
std::vector<std::string> ChildElementNames(pugi::xml_node node)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            names.push_back(child.name());
    return names;
}

TEST_F(KmlGroundOverlayTest, DocumentHasThePeersElementOrderAndValues)
{
    const std::string path = InFolder("plan.kml");
    EXPECT_EQ(WriteKmlGroundOverlay(path, "plan.png", "Plan view", "Strovik3D", kBox), 1);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // A match of rfind limited to position 0 means that the text starts with the declaration. It
    // is checked on the raw bytes because pugixml drops the declaration with its default options.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(bytes.c_str()));
    pugi::xml_node kml = doc.document_element();
    EXPECT_STREQ(kml.name(), "kml");
    std::vector<std::pair<std::string, std::string>> attributes;
    // pugixml treats namespace declarations as ordinary attributes, so they show up here in the
    // order they were written.
    for (pugi::xml_attribute a : kml.attributes())
        attributes.emplace_back(a.name(), a.value());
    const std::vector<std::pair<std::string, std::string>> expectedAttributes = {
        {"xmlns", "http://www.opengis.net/kml/2.2"},
        {"xmlns:gx", "http://www.google.com/kml/ext/2.2"},
        {"xmlns:kml", "http://www.opengis.net/kml/2.2"},
        {"xmlns:atom", "http://www.w3.org/2005/Atom"},
    };
    EXPECT_EQ(attributes, expectedAttributes);

    EXPECT_EQ(ChildElementNames(kml), std::vector<std::string>{"Document"});
    pugi::xml_node document = kml.child("Document");
    EXPECT_EQ(ChildElementNames(document), std::vector<std::string>{"Folder"});
    pugi::xml_node folder = document.child("Folder");
    EXPECT_EQ(ChildElementNames(folder), (std::vector<std::string>{"name", "GroundOverlay"}));
    EXPECT_STREQ(folder.child_value("name"), "Strovik3D");
    pugi::xml_node overlay = folder.child("GroundOverlay");
    EXPECT_EQ(ChildElementNames(overlay), (std::vector<std::string>{"name", "Icon", "color", "LatLonBox"}));
    EXPECT_STREQ(overlay.child_value("name"), "Plan view");
    EXPECT_STREQ(overlay.child("Icon").child_value("href"), "plan.png");
    EXPECT_STREQ(overlay.child_value("color"), "55ffffff");
    pugi::xml_node box = overlay.child("LatLonBox");
    EXPECT_EQ(ChildElementNames(box),
              (std::vector<std::string>{"south", "north", "west", "east", "rotation"}));
    // The values are compared as text to fix the format at six decimals. One unit in the last
    // place is about 0.11 m of latitude.
    EXPECT_STREQ(box.child_value("south"), "35.000000");
    EXPECT_STREQ(box.child_value("north"), "35.010000");
    EXPECT_STREQ(box.child_value("west"), "139.000000");
    EXPECT_STREQ(box.child_value("east"), "139.020000");
    EXPECT_STREQ(box.child_value("rotation"), "12.500000");
}

TEST_F(KmlGroundOverlayTest, EmptyNamesAndImageReferenceLeaveOutTheirElementsOnly)
{
    const std::string path = InFolder("empty.kml");
    WriteKmlGroundOverlay(path, "", "", "", kBox);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    pugi::xml_node folder = doc.child("kml").child("Document").child("Folder");
    EXPECT_EQ(ChildElementNames(folder), std::vector<std::string>{"GroundOverlay"});
    pugi::xml_node overlay = folder.child("GroundOverlay");
    // An empty overlay name removes the name element, but Icon stays even though the empty
    // reference leaves it without an href.
    EXPECT_EQ(ChildElementNames(overlay), (std::vector<std::string>{"Icon", "color", "LatLonBox"}));
    EXPECT_TRUE(ChildElementNames(overlay.child("Icon")).empty());
}

TEST_F(KmlGroundOverlayTest, TextsAreEscapedAndUtf8)
{
    const std::string path = InFolder("names.kml");
    WriteKmlGroundOverlay(path, "a&b <1>.png", "断面 \"A\"", "x", kBox);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    pugi::xml_node overlay = doc.child("kml").child("Document").child("Folder").child("GroundOverlay");
    // The parser undoes the escaping, so getting the original text back shows that &, < and > were
    // escaped exactly once.
    EXPECT_STREQ(overlay.child("Icon").child_value("href"), "a&b <1>.png");
    EXPECT_STREQ(overlay.child_value("name"), "断面 \"A\"");
}

TEST_F(KmlGroundOverlayTest, UnwritablePathThrowsAndKeepsNothingHalfWritten)
{
    EXPECT_THROW(WriteKmlGroundOverlay(InFolder("missing/plan.kml"), "p.png", "o", "f", kBox), CXmlException);
    // The writer doesn't create missing parent folders; the caller has to.
    EXPECT_FALSE(std::filesystem::exists(InFolder("missing")));

    // A parent that is a file stops root as well as anyone else.
    ASSERT_TRUE(WriteFileAtomically(InFolder("afile"), "x"));
    EXPECT_THROW(WriteKmlGroundOverlay(InFolder("afile/plan.kml"), "p.png", "o", "f", kBox), CXmlException);

    // A write that fails halfway (the file-size limit holds for root too) keeps the old file.
    const std::string path = InFolder("old.kml");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again without special rights.
    rlimit small = saved;
    // The XML declaration alone is 38 characters, and the kml element with its namespaces goes
    // well past 64 bytes, so the write is bound to fail partway.
    small.rlim_cur = 64;
    // By default SIGXFSZ ends the process. When it is ignored, the write call fails with an error
    // that the writer can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A flag and a catch stand in for EXPECT_THROW so that the error code can be checked too. The
    // limit holds for every file the process writes, so it has to be restored before the test goes
    // on.
    bool threw = false;
    try {
        WriteKmlGroundOverlay(path, "p.png", "o", "f", kBox);
    } catch (const CXmlException& e) {
        threw = true;
        EXPECT_EQ(e.Code(), XmlErrorCode::WriteFault);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // The old content survives because the new text goes to a temporary file first. The loop below
    // checks that this file is cleaned up as well.
    EXPECT_EQ(bytes, "old");
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find(".old.kml.tmp"), std::string::npos)
            << "temporary file left: " << entry.path();
}

// A 2 x 2 grey PNG.
const unsigned char kTinyPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                  0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,
                                  0x08, 0x00, 0x00, 0x00, 0x00, 0x57, 0xdd, 0x52, 0xf8, 0x00, 0x00, 0x00,
                                  0x0e, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0x6c, 0x60, 0x60, 0x62,
                                  0x60, 0x00, 0x00, 0x02, 0x92, 0x00, 0x84, 0x00, 0x3c, 0xa3, 0x0e, 0x00,
                                  0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/usr/bin:/bin" the first pass takes characters 0 to 8 and continues at 9; the second
    // finds no colon, ends at 13 and sets start to 14, which stops the loop. Comparing with <=
    // lets an empty last entry be tried too; an empty entry yields the bare name, relative to the
    // working folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    // An empty string means not found, which the caller turns into a skipped test.
    return {};
}

// Runs the program with the arguments (no shell), its standard output into `output`.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& output)
{
    // The pointers borrow the characters of program and arguments, which have to stay unchanged
    // until the spawn returns. By convention the first entry is the program itself, and the list
    // must end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened on the file in the child only, so this process keeps its own standard
    // output. Error output isn't redirected.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno. A child that can't be
    // started and one ended by a signal both give -1, which no normal exit code can be.
    if (spawned != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Corner of gdalinfo's "Corner Coordinates" list: "Upper Left  ( 139.0000000,  35.0100000) ...".
bool GdalCorner(const std::string& report, const std::string& label, double& lon, double& lat)
{
    const size_t at = report.find(label + " ");
    if (at == std::string::npos)
        return false;
    // The search for the bracket starts at the label, so it finds that corner's own pair. %lf
    // skips the padding blanks, and the longitude comes first.
    const size_t open = report.find('(', at);
    return open != std::string::npos &&
           Sscanf(std::string_view(report).substr(open), "(%lf,%lf)", &lon, &lat) == 2;
}

TEST_F(KmlGroundOverlayTest, GdalOpensTheOverlayOfAPreparedBoxWithItsCorners)
{
    const std::string gdalinfo = FindProgram("gdalinfo");
    if (gdalinfo.empty())
        GTEST_SKIP() << "gdalinfo (gdal-bin) is not installed";
    // The image is written beside the KML file under the name the overlay refers to, so it has to
    // exist before gdalinfo opens the overlay.
    ASSERT_TRUE(WriteFileAtomically(
        InFolder("plan.png"), std::string_view(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng)));

    CScriptedUserInteraction ui;
    // The model lies in the Japanese range, so PrepareKml will ask, and No keeps the box in UTM.
    ui.AnswerNext(IDNO);
    auto geo = PlacedModel(35.3, 139.4, 18.0, 1600.0, 900.0).Make();
    geo->CornersToUtm(0);
    std::array<double, 5> box{};
    geo->PrepareKml(box);
    const std::string kml = InFolder("plan.kml");
    WriteKmlGroundOverlay(kml, "plan.png", "Plan", "Model", box);

    const std::string report = InFolder("gdalinfo.txt");
    ASSERT_EQ(RunProgram(gdalinfo, {kml}, report), 0);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(report, text));
    struct Corner {
        const char* label;
        double lon, lat;
    } corners[] = {
        {"Upper Left", box[2], box[1]},
        {"Lower Left", box[2], box[0]},
        {"Upper Right", box[3], box[1]},
        {"Lower Right", box[3], box[0]},
    };
    for (const Corner& c : corners) {
        double lon = 0, lat = 0;
        ASSERT_TRUE(GdalCorner(text, c.label, lon, lat)) << c.label << "\n" << text;
        // The box is written with six decimals.
        EXPECT_NEAR(lon, c.lon, 1e-6) << c.label;
        // Rounding to six decimals shifts a value by at most 0.0000005 degrees, which leaves room
        // for the rounding in gdalinfo's own output.
        EXPECT_NEAR(lat, c.lat, 1e-6) << c.label;
    }
}

} // namespace
