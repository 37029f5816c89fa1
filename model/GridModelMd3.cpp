// The .md3 model file. Head: 128 bytes "STROVIK3D %03d" (zero-padded), the 20-entry block-offset
// table, the document value, NX NY NZ DX DY DZ, the cells [i][j][k]; then, without gaps, the
// traveltime block, the topography, the extent, the colour levels, the axis block, the display
// switches, the georeference, the logs, the site labels, scale and ratio, MaximumDistance, the
// camera, the bedrock parameters, iUnit, the reliable depths, the metadata block and the property
// name and unit. Older versions lack items at the end and differ in the head (see ReadMd3).
//
// The reader reads every item into a staging record and only then changes the model and the
// caller's objects, so a damaged file is refused whole.
#include "model/GridModelMd3.h"

#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/CountedString.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridGeometry.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/ByteBlock.h"
#include "platform/FileIo.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace
{

constexpr std::string_view kMagicPrefix = "STROVIK3D ";
constexpr size_t kMagicSize = 128;
constexpr size_t kOffsetTableStart = 128;
constexpr int kOffsetCount = 20;
constexpr char kSuiteWebAddress[] = "https://www.quellion.jp/";
// The smallest site label raw record (empty counted strings): a bound on the labels a file holds.
constexpr size_t kMinSiteLabelRawSize = 112;
// More than any version's head up to the grid's dimensions.
constexpr size_t kHeadBytes = 512;

// Everything a file holds, read before anything is changed.
struct Md3Staging {
    int version = -1;
    std::array<int32_t, kOffsetCount> offsets{};
    int32_t nx = 0, ny = 0, nz = 0;
    int32_t modelNX = 0, modelNY = 0, modelNZ = 0;
    float dx = 0, dy = 0, dz = 0;
    float cellSize = 0;
    CellValueBlock values;
    CTraveltimeData traveltime;
    int32_t topographyPointCount = 0;
    CColumnMap<float> surface;
    float xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    int32_t coloursSet = 0;
    int32_t levelCount = 0;
    std::vector<float> levelValues;
    std::vector<int32_t> red, green, blue;
    std::string axisBlock;
    std::array<int32_t, 8> switches{};
    std::unique_ptr<CGeoReference> geoReference;
    std::vector<std::unique_ptr<CLog>> logs;
    std::vector<CSiteLabel> labels;
    float scale = 0, vhRatio = 0, maximumDistance = 0;
    CCamera3D camera;
    std::array<float, 3> bedrock{};
    int32_t iUnit = 0;
    int32_t hasReliability = 0, reliabilityInUse = 0;
    CColumnMap<double> minReliableDepth, maxReliableDepth;
    bool metadataRead = false;
    bool metadataUnreadable = false; // the model's block then becomes an empty one
    std::string propertyName, propertyUnit;
};

// Reads the file into the staging record; false with `problem` set when the file is refused.
class CMd3Parser
{
public:
    CMd3Parser(CBinaryReader& file, Md3Staging& s, const COrvandelData3D& dataSet,
               CSiteAndDataInformation* metadata)
        : m_file(file), m_s(s), m_dataSet(dataSet), m_metadata(metadata)
    {
    }

    bool Body();
    // The head up to the grid's dimensions, as Body reads it first.
    bool Head();
    std::string problem;

private:
    bool Fail(const char* what)
    {
        problem = what;
        return false;
    }
    template <typename... T> bool Read(T&... values) { return (m_file.Read(values) && ...); }
    bool Cells();
    bool Topography();
    bool ColourLevels();
    bool Logs();
    bool SiteLabels();
    bool Reliability();
    bool Metadata();

    CBinaryReader& m_file;
    Md3Staging& m_s;
    const COrvandelData3D& m_dataSet;
    CSiteAndDataInformation* m_metadata;
};

bool CMd3Parser::Head()
{
    const int v = m_s.version;
    if (v >= 7 && !m_file.ReadArray(m_s.offsets.data(), m_s.offsets.size()))
        return Fail("The file ends inside its head.");
    int32_t documentValue = 0;
    if (v >= 2 && !Read(documentValue))
        return Fail("The file ends inside its head.");
    if (v <= 6 && !Read(m_s.nx, m_s.ny, m_s.nz, m_s.cellSize))
        return Fail("The file ends inside its head.");
    if (!Read(m_s.modelNX, m_s.modelNY, m_s.modelNZ, m_s.dx, m_s.dy, m_s.dz))
        return Fail("The file ends inside its head.");
    if (v >= 7) {
        m_s.nx = m_s.modelNX;
        m_s.ny = m_s.modelNY;
        m_s.nz = m_s.modelNZ;
        m_s.cellSize = std::min(m_s.dx, m_s.dy);
    }
    // The model size always follows the grid's dimensions, whatever an old file's record says.
    m_s.modelNX = m_s.nx;
    m_s.modelNY = m_s.ny;
    m_s.modelNZ = m_s.nz;
    return true;
}

bool CMd3Parser::Body()
{
    const int v = m_s.version;
    if (!Head() || !Cells())
        return false;

    if (m_file.Remaining() < 4)
        return Fail("The file ends before its traveltime tables.");
    if (!m_s.traveltime.ReadFromFile(m_file, v))
        return Fail("The traveltime tables are damaged or exceed their capacities.");
    if (!Topography())
        return false;

    if (!Read(m_s.xmin, m_s.ymin) || (v >= 0 && !Read(m_s.zmin, m_s.xmax, m_s.ymax, m_s.zmax)))
        return Fail("The file ends inside the model extent.");
    const std::string geometry =
        GridGeometryProblem({m_s.nx, m_s.ny, m_s.nz, m_s.dx, m_s.dy, m_s.dz, m_s.xmin, m_s.ymin, m_s.zmin,
                             m_s.xmax, m_s.ymax, m_s.zmax});
    if (!geometry.empty()) {
        problem = "The file is damaged: " + geometry + ".";
        return false;
    }
    if (!ColourLevels())
        return false;

    if (v >= 1) {
        if (!m_file.ReadBytes(m_s.axisBlock, CAxisSetting3D::kBlockSize))
            return Fail("The file ends inside the axis settings.");
        if (!m_file.ReadArray(m_s.switches.data(), m_s.switches.size()))
            return Fail("The file ends inside the display switches.");
        int32_t geoPresent = 0;
        if (!Read(geoPresent))
            return Fail("The file ends before the georeference.");
        if (geoPresent == 1) {
            m_s.geoReference = std::make_unique<CGeoReference>();
            m_s.geoReference->kind = CGeoReference::CornersAndGrid;
            if (!m_s.geoReference->Read(m_file))
                return Fail("The file ends inside the georeference.");
        }
        if (!Logs() || !SiteLabels())
            return false;
    }
    if (v >= 5) {
        if (!Read(m_s.scale, m_s.vhRatio, m_s.maximumDistance) || !m_s.camera.ReadBinary(m_file) ||
            !m_file.ReadArray(m_s.bedrock.data(), m_s.bedrock.size()))
            return Fail("The file ends inside the view settings.");
    }
    if (v >= 6 && !Read(m_s.iUnit))
        return Fail("The file ends before the unit.");
    if (v >= 7 && !Reliability())
        return false;
    if (v >= 8 && !Metadata())
        return false;
    if (v >= 11) {
        if (!ReadStringFromFile(&m_file, m_s.propertyName) || !ReadStringFromFile(&m_file, m_s.propertyUnit))
            return Fail("The property name or unit is damaged.");
    }
    return true;
}

bool CMd3Parser::Cells()
{
    if (m_s.nx < 0 || m_s.ny < 0 || m_s.nz < 0)
        return Fail("The model size is negative.");
    const uint64_t columns = static_cast<uint64_t>(m_s.nx) * static_cast<uint64_t>(m_s.ny);
    const uint64_t cells = columns * static_cast<uint64_t>(m_s.nz);
    // Every column map is as large as a level of cells, and loops run over each dimension even
    // when another is 0: a file describes no more rows, columns or cells than it has words.
    const uint64_t words = m_file.Remaining() / sizeof(float);
    if (static_cast<uint64_t>(std::max({m_s.nx, m_s.ny, m_s.nz})) > words || columns > words || cells > words)
        return Fail("The model size exceeds the file.");
    m_s.values.reserve(static_cast<size_t>(cells));
    AdviseHugePages(m_s.values.data(), m_s.values.capacity() * sizeof(float));
    m_s.values.resize(static_cast<size_t>(cells));
    CopyOnEveryCore(m_s.values.data(), m_file.View().data() + m_file.Position(),
                    m_s.values.size() * sizeof(float));
    m_file.Skip(m_s.values.size() * sizeof(float));
    if (m_s.version <= 8) {
        // Old files hold slownesses.
        for (float& value : m_s.values)
            value = 1.0f / value;
    }
    return true;
}

bool CMd3Parser::Topography()
{
    if (!Read(m_s.topographyPointCount))
        return Fail("The file ends before the topography.");
    // A count of 0 or below brings no rows.
    m_s.surface.Allocate(m_s.nx, m_s.ny, 0.0f);
    if (m_s.topographyPointCount > 0 && m_s.nx > 0) {
        const uint64_t entries = static_cast<uint64_t>(m_s.nx) * static_cast<uint64_t>(m_s.ny);
        if (entries > m_file.Remaining() / sizeof(float))
            return Fail("The file ends inside the topography.");
        m_file.ReadArray(m_s.surface.Row(0), static_cast<size_t>(entries));
    }
    return true;
}

bool CMd3Parser::ColourLevels()
{
    // The oldest files may end before the colour levels, their last item.
    if (m_s.version <= 0 && m_file.AtEnd())
        return true;
    if (!Read(m_s.coloursSet))
        return Fail("The file ends before the colour levels.");
    if (m_s.coloursSet != 1)
        return true;
    if (!Read(m_s.levelCount))
        return Fail("The file ends inside the colour levels.");
    if (m_s.levelCount < 0 || m_s.levelCount > CColorScale::kMaxLevels ||
        static_cast<uint64_t>(m_s.levelCount) > m_file.Remaining() / 16)
        return Fail("The colour level count is negative, too large or exceeds the file.");
    const auto n = static_cast<size_t>(m_s.levelCount);
    m_s.levelValues.resize(n);
    m_s.red.resize(n);
    m_s.green.resize(n);
    m_s.blue.resize(n);
    for (size_t i = 0; i < n; ++i)
        Read(m_s.levelValues[i], m_s.red[i], m_s.green[i], m_s.blue[i]);
    return true;
}

bool CMd3Parser::Logs()
{
    int32_t count = 0;
    if (!Read(count))
        return Fail("The file ends before the borehole logs.");
    if (count < 0 || count > CGridModel::kMaxLogs)
        return Fail("The borehole log count is negative or above 50.");
    for (int32_t n = 0; n < count; ++n) {
        auto log = std::make_unique<CLog>();
        if (!log->ReadRaw(m_file, CGridModel::Md3RecordVersion(m_s.version)))
            return Fail("A borehole log is damaged.");
        m_s.logs.push_back(std::move(log));
    }
    return true;
}

bool CMd3Parser::SiteLabels()
{
    int32_t count = 0;
    if (!Read(count))
        return Fail("The file ends before the site labels.");
    if (count <= 0)
        return true;
    // Labels that exist already are the data set's table, as large as its lines allow.
    if (m_dataSet.labelsAllocated == 1 && count > m_dataSet.LineCapacity())
        return Fail("The file holds more sites than the data set's label table.");
    if (static_cast<uint64_t>(count) > m_file.Remaining() / kMinSiteLabelRawSize)
        return Fail("The site label count exceeds the file.");
    m_s.labels.resize(static_cast<size_t>(count));
    for (CSiteLabel& label : m_s.labels) {
        if (label.ReadRaw(m_file) != 1)
            return Fail("A site label is damaged.");
    }
    return true;
}

bool CMd3Parser::Reliability()
{
    if (!Read(m_s.hasReliability))
        return Fail("The file ends before the reliable depths.");
    if (m_s.hasReliability != 1)
        return true;
    const uint64_t entries = static_cast<uint64_t>(m_s.nx) * static_cast<uint64_t>(m_s.ny);
    if (!Read(m_s.reliabilityInUse) || entries > m_file.Remaining() / 16)
        return Fail("The file ends inside the reliable depths.");
    m_s.minReliableDepth.Allocate(m_s.nx, m_s.ny);
    m_s.maxReliableDepth.Allocate(m_s.nx, m_s.ny);
    for (int i = 0; i < m_s.nx; ++i) {
        m_file.ReadArray(m_s.minReliableDepth.Row(i), static_cast<size_t>(m_s.ny));
        m_file.ReadArray(m_s.maxReliableDepth.Row(i), static_cast<size_t>(m_s.ny));
    }
    return true;
}

bool CMd3Parser::Metadata()
{
    const size_t start = m_file.Position();
    if (m_metadata != nullptr && m_metadata->ReadFile(m_file, CGridModel::Md3RecordVersion(m_s.version))) {
        m_s.metadataRead = true;
        return true;
    }
    // A block that is missing (the writer leaves it out for a model without one) or does not
    // parse costs the model its metadata, not the file. Before version 11 it is the last item;
    // later the head says where the next one starts.
    m_s.metadataUnreadable = m_metadata != nullptr;
    if (m_s.version < 11)
        return true;
    const int32_t next = m_s.offsets[3];
    if (next >= 0 && static_cast<size_t>(next) >= start && m_file.Seek(static_cast<size_t>(next)))
        return true;
    return Fail("The survey metadata block is damaged.");
}

// The version in a head, -1 without one; false when the head is incomplete.
bool ReadHead(CBinaryReader& file, int& version)
{
    const std::string_view bytes = file.View();
    if (bytes.substr(0, kMagicPrefix.size()) != kMagicPrefix) {
        version = -1;
        return true;
    }
    if (!file.Skip(kMagicSize))
        return false;
    std::string digits(bytes.substr(10, 3));
    digits.resize(std::strlen(digits.c_str()));
    version = 0;
    if (Sscanf(digits, "%d", &version) != 1)
        version = 0;
    return true;
}

} // namespace

int CGridModel::WriteMd3(CBinaryWriter& file, const CTraveltimeData& data, const CMapDrawing& map,
                         const COrvandelData3D& dataSet, const CCamera3D& camera,
                         const CBedrockParameters& bedrock, int32_t documentValue)
{
    // What the reader would refuse is not written.
    if (!CellsFit() || static_cast<int>(logs.size()) > kMaxLogs ||
        data.SourceCount() > CTraveltimeData::kMaxSources ||
        data.ReceiverCount() > CTraveltimeData::kMaxReceivers ||
        data.PickCount() > CTraveltimeData::kMaxPicks || data.PointCount() > CTraveltimeData::kMaxPoints)
        return 0;
    const size_t base = file.Position();
    auto offsetHere = [&] { return static_cast<int32_t>(file.Position() - base); };
    blockOffsets.fill(0);

    std::string magic = kMd3Magic;
    magic.resize(kMagicSize, '\0');
    file.WriteBytes(magic);
    file.WriteArray(blockOffsets.data(), blockOffsets.size());
    file.WriteInt32(documentValue);
    file.WriteInt32(NX);
    file.WriteInt32(NY);
    file.WriteInt32(NZ);
    file.WriteFloat(DX);
    file.WriteFloat(DY);
    file.WriteFloat(DZ);
    file.WriteArray(Values(), CellCount());

    data.WriteToFile(file);

    file.WriteInt32(topographyPointCount);
    if (topographyPointCount > 0 && NX > 0) {
        if (MapFits(surfaceMap))
            file.WriteArray(surfaceMap.Row(0), static_cast<size_t>(NX) * static_cast<size_t>(NY));
        else
            file.WriteArray(std::vector<float>(static_cast<size_t>(NX) * static_cast<size_t>(NY)).data(),
                            static_cast<size_t>(NX) * static_cast<size_t>(NY));
    }

    for (float value : {xmin, ymin, zmin, xmax, ymax, zmax})
        file.WriteFloat(value);

    const CColorScale& scale = map.colorScale;
    const bool levelsStored = scale.coloursSet == 1;
    file.WriteInt32(scale.coloursSet);
    if (levelsStored) {
        const auto n = static_cast<size_t>(std::max(scale.n, 0));
        const size_t stored =
            std::min({n, scale.levelValues.size(), scale.red.size(), scale.green.size(), scale.blue.size()});
        file.WriteInt32(static_cast<int32_t>(stored));
        for (size_t i = 0; i < stored; ++i) {
            file.WriteFloat(scale.levelValues[i]);
            file.WriteInt32(scale.red[i]);
            file.WriteInt32(scale.green[i]);
            file.WriteInt32(scale.blue[i]);
        }
    }
    map.axisSetting.WriteBinary(file);
    for (int32_t value : {map.ShowSourceAndReceiver, map.ShowGeometry, map.bShowPosition, map.ShowLine,
                          map.bShowGrid, map.bShowText, map.bShowCell, map.bShowScale})
        file.WriteInt32(value);

    blockOffsets[0] = offsetHere();
    file.WriteInt32(dataSet.geoReference ? 1 : 0);
    if (dataSet.geoReference)
        dataSet.geoReference->Write(file);

    file.WriteInt32(static_cast<int32_t>(logs.size()));
    for (const auto& log : logs)
        log->WriteRaw(file);

    const int lineCount = dataSet.LineCount();
    file.WriteInt32(lineCount < 1 ? 0 : lineCount);
    for (int i = 0; i < lineCount; ++i)
        dataSet.SiteLabelAt(i).WriteRaw(file);

    blockOffsets[2] = offsetHere();
    file.WriteFloat(map.Scale);
    file.WriteFloat(map.VHRatio);
    file.WriteFloat(MaximumDistance);
    camera.WriteBinary(file);
    file.WriteFloat(bedrock.fBedrockVelocity);
    file.WriteFloat(bedrock.fBedrockVelocitySlope);
    file.WriteFloat(bedrock.fBedrockVelocityMax);
    file.WriteInt32(iUnit);
    const bool reliability = hasReliability == 1 && MapFits(minReliableDepth) && MapFits(maxReliableDepth);
    file.WriteInt32(reliability ? 1 : 0);
    if (reliability) {
        file.WriteInt32(reliabilityInUse);
        for (int i = 0; i < NX; ++i) {
            file.WriteArray(minReliableDepth.Row(i), static_cast<size_t>(NY));
            file.WriteArray(maxReliableDepth.Row(i), static_cast<size_t>(NY));
        }
    }

    blockOffsets[1] = offsetHere();
    if (metadata)
        metadata->WriteFile(file);

    blockOffsets[3] = offsetHere();
    WriteFileString(file, propertyName);
    WriteFileString(file, propertyUnit);

    const size_t end = file.Position();
    file.Seek(base + kOffsetTableStart);
    file.WriteArray(blockOffsets.data(), blockOffsets.size());
    file.Seek(end);
    return 1;
}

int LoadMd3File(const std::string& path, CBinaryReader& file, FileReadResult& why)
{
    // The head is read first, through a descriptor of its own: a file that gives no model is
    // refused before its bytes are read, however large it is.
    why = FileReadResult::Ok;
    size_t size = 0;
    const int fd = OpenRegularFile(path, why, &size);
    if (fd < 0)
        return -1;
    std::string head(std::min(size, kHeadBytes), '\0');
    const ssize_t got = ReadFullyAt(fd, head.data(), head.size(), 0);
    close(fd);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);

    CBinaryReader headReader(head);
    Md3Staging s;
    if (ReadHead(headReader, s.version) && s.version == -1) {
        COrvandelData3D noDataSet;
        CMd3Parser parser(headReader, s, noDataSet, nullptr);
        // Without a head only the dimensions tell a model file from another: one that gives no
        // cell, or more than it holds, is none.
        std::string problem;
        const bool dimensions = parser.Head();
        const uint64_t cells = static_cast<uint64_t>(std::max(s.nx, 0)) *
                               static_cast<uint64_t>(std::max(s.ny, 0)) *
                               static_cast<uint64_t>(std::max(s.nz, 0));
        if (dimensions && cells == 0)
            problem = Sprintf("It has no head and gives no cells (%d x %d x %d): it holds no model.", s.nx,
                              s.ny, s.nz);
        else if (dimensions && cells > size / sizeof(float))
            problem = "The model size exceeds the file.";
        if (!problem.empty()) {
            UI().Message("The 3D model file cannot be read.\n" + problem);
            return 0;
        }
    }
    return file.LoadFile(path, size_t(1) << 32, &why) ? 1 : -1;
}

int CGridModel::ReadMd3(CBinaryReader& file, CTraveltimeData& data, CMapDrawing& map,
                        COrvandelData3D& dataSet, CCamera3D& camera, CBedrockParameters& bedrock,
                        float threshold)
{
    const size_t start = file.Position();
    auto refuse = [&](const std::string& why) {
        file.Seek(start);
        UI().Message("The 3D model file cannot be read.\n" + why);
        return kMd3Refused;
    };

    Md3Staging s;
    if (!ReadHead(file, s.version))
        return refuse("The file ends inside its head.");
    if (s.version > kMd3Version) {
        file.Seek(start);
        UI().Message(
            Sprintf("File version (%d) is newer than progam.\nUnable to import the file\n", s.version) +
            "Download newer Quellion from " + kSuiteWebAddress);
        return kMd3Refused;
    }
    if (s.version < -1)
        return refuse("The file's version is not a valid number.");

    // The metadata block is read into a working copy of the model's: reading a file leaves the
    // settings store alone, and only a block that is made new reads or saves the profile.
    std::unique_ptr<CSiteAndDataInformation> stagedMetadata;
    if (metadata)
        stagedMetadata = std::make_unique<CSiteAndDataInformation>(*metadata);
    CMd3Parser parser(file, s, dataSet, stagedMetadata.get());
    if (!parser.Body())
        return refuse(parser.problem);

    // The file was read whole: from here on nothing can fail.
    const int v = s.version;
    if (!s.logs.empty())
        UI().Message(Sprintf("Number of borehole data = %d", static_cast<int>(s.logs.size())));
    if (!s.labels.empty() && dataSet.labelsAllocated != 1)
        UI().Message(Sprintf("nStation = %d", static_cast<int>(s.labels.size())));

    if (v >= 7)
        blockOffsets = s.offsets;
    InstallCells(s.nx, s.ny, s.nz, std::move(s.values));
    modelNX = s.modelNX;
    modelNY = s.modelNY;
    modelNZ = s.modelNZ;
    DX = s.dx;
    DY = s.dy;
    DZ = s.dz;
    cellSize = s.cellSize;

    data.sources = std::move(s.traveltime.sources);
    data.receivers = std::move(s.traveltime.receivers);
    data.picks = std::move(s.traveltime.picks);
    data.points = std::move(s.traveltime.points);
    data.framedPointCount = s.traveltime.framedPointCount;
    data.levelSampleCount = s.traveltime.levelSampleCount;
    data.flaggedPointCount = s.traveltime.flaggedPointCount;

    surfaceMap = std::move(s.surface);
    ClearDistanceMap();
    topographyPointCount = s.topographyPointCount;
    surfaceRangeCached = 0;
    // The top indices always describe this grid: from the surface read, or 0 without one.
    if (topographyPointCount > 0)
        ComputeTopCellIndex();
    else
        topIndexMap.Allocate(NX, NY, 0);

    xmin = s.xmin;
    ymin = s.ymin;
    if (v >= 0) {
        zmin = s.zmin;
        xmax = s.xmax;
        ymax = s.ymax;
        zmax = s.zmax;
        if (zmin == zmax)
            zmin = zmax - static_cast<float>(NZ - 1) * DZ;
    }
    data.frameX = xmin;
    data.frameY = ymin;

    // Levels the file stored stay fixed; without them the drawing spreads the scale over this
    // model's values, not over whatever levels the scale held before.
    CColorScale& scale = map.colorScale;
    scale.coloursSet = s.coloursSet;
    if (s.coloursSet == 1) {
        scale.Allocate(s.levelCount);
        scale.levelValues = std::move(s.levelValues);
        scale.red = std::move(s.red);
        scale.green = std::move(s.green);
        scale.blue = std::move(s.blue);
        scale.MarkLoaded(true);
    } else {
        scale.FollowModel();
    }

    // A file that carries no georeference leaves the model without one.
    geoReference = std::move(s.geoReference);
    if (v >= 1) {
        CBinaryReader axis(std::move(s.axisBlock));
        map.axisSetting.ReadBinary(axis);
        int32_t* switches[] = {&map.ShowSourceAndReceiver,
                               &map.ShowGeometry,
                               &map.bShowPosition,
                               &map.ShowLine,
                               &map.bShowGrid,
                               &map.bShowText,
                               &map.bShowCell,
                               &map.bShowScale};
        for (size_t n = 0; n < s.switches.size(); ++n)
            *switches[n] = s.switches[n];

        logs = std::move(s.logs);
        if (!logs.empty())
            CreateSoilNameArray(0);

        if (!s.labels.empty()) {
            const int count = static_cast<int>(s.labels.size());
            // An existing label table keeps its labels beyond those of the file.
            if (dataSet.siteLabels.size() < s.labels.size())
                dataSet.siteLabels.resize(s.labels.size());
            std::move(s.labels.begin(), s.labels.end(), dataSet.siteLabels.begin());
            dataSet.lines.resize(static_cast<size_t>(count));
            UI().Message(Sprintf("Number of sites = %d", count));
        }
    }
    if (v >= 5) {
        map.Scale = s.scale;
        map.VHRatio = s.vhRatio;
        MaximumDistance = s.maximumDistance;
        // The file holds the view, not the scene's table indices.
        camera.zoom = s.camera.zoom;
        camera.azimuth = s.camera.azimuth;
        camera.elevation = s.camera.elevation;
        camera.eyeDistance = s.camera.eyeDistance;
        if (s.bedrock[0] > 0.0f)
            bedrock.fBedrockVelocity = s.bedrock[0];
        bedrock.fBedrockVelocitySlope = s.bedrock[1];
        bedrock.fBedrockVelocityMax = s.bedrock[2];
    }
    if (v >= 6)
        iUnit = s.iUnit;
    // Reliable depths, like the georeference, belong to the file that brings them.
    hasReliability = s.hasReliability == 1 ? 1 : 0;
    reliabilityInUse = hasReliability ? s.reliabilityInUse : 0;
    minReliableDepth = std::move(s.minReliableDepth);
    maxReliableDepth = std::move(s.maxReliableDepth);
    if (s.metadataRead) {
        *metadata = *stagedMetadata;
    } else if (s.metadataUnreadable) {
        CSiteAndDataInformation empty;
        empty.DropWithoutSaving();
        *metadata = empty;
        UI().Message("The survey metadata of this file cannot be read; the model is opened without them.");
    }
    if (v >= 11) {
        propertyName = std::move(s.propertyName);
        propertyUnit = std::move(s.propertyUnit);
    }

    MaskCellsBeyondMaxDistance(data);
    FlagCellsBelowThreshold(threshold);
    sliceYZ = sliceXZ = slicePlan = 0;
    return v;
}

int SaveGridModelFile(const std::string& path, const CTraveltimeData& data, const CMapDrawing& map,
                      const COrvandelData3D& dataSet, const CCamera3D& camera,
                      const CBedrockParameters& bedrock, int32_t documentValue)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (model == nullptr)
        return 0;
    // Cells and picks go to the file straight from the model's memory, not through an image of
    // the whole file.
    CAtomicFileWriter sink(path);
    if (!sink.IsOpen())
        return 0;
    CBinaryWriter file(sink);
    if (model->WriteMd3(file, data, map, dataSet, camera, bedrock, documentValue) != 1)
        return 0;
    return file.Finish() && sink.Commit() ? 1 : 0;
}
