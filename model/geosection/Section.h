// One 2D section of a .geo data set: the survey line it lies on (start and end locations and up
// to 1024 nodes), its grid of cell values with the column positions, the polygon mesh of
// CModel2D, up to 100 geological items, 100 flags and 50 borehole logs, the metadata block with
// the levee information, and a few carried records. Lengths in the section's unit (length unit
// code 2: feet).
//
// The section block (the record that closes each section in a .geo file) is written at version
// 31 and read at any version up to it (a newer one is announced and read as 31). An index of 20
// absolute stream positions at the block's start is patched in once the block is written:
// 0 the start location, 1 and 2 the acquisition and analysis records, 3 the metadata block.
//
// Capacities are limits, not reservations: the cell table grows to nx x nz within the grid
// capacity that the data set gives, the other tables to what they hold. Cells not yet stored
// read as 1.0, column positions as 0.
#pragma once

#include "model/geosection/Model2D.h"
#include "model/logs/Flag.h"
#include "model/logs/Log.h"
#include "survey/metadata/LeveeInformation.h"
#include "survey/metadata/SiteAndDataInformation.h"
#include "survey/records/GeologicalDataInformation.h"
#include "survey/records/Location.h"
#include "survey/records/NodeLocation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CBinaryWriter;

class CSixIntRecord
{
public:
    void Store(CArchive& archive) const;
    void Load(CArchive& archive);

    std::array<int32_t, 6> m_values{2, 0, 25, 100, 1, 10};
};

class CFourColumnTable
{
public:
    static constexpr int kMaxRows = 100;

    // Writes at most kMaxRows rows.
    void Store(CArchive& archive) const;
    // A stored row count above 99 reads 100 rows, below 1 none (and ends the record there).
    void Load(CArchive& archive);

    int32_t m_first = 0;
    int32_t m_rowCount = 0;
    std::array<std::array<int32_t, 4>, kMaxRows> m_rows{};
};

class CSectionStreamIndex
{
public:
    void Clear() { m_positions.fill(0); }
    void Store(CArchive& archive) const;
    void Load(CArchive& archive);
    // The same 80 bytes straight to the file at its current position.
    void WriteRaw(CBinaryWriter& file) const;

    std::array<int32_t, 20> m_positions{};
};

class CSection : public CModel2D
{
public:
    static constexpr int kVersion = 31;
    static constexpr int kMaxNodes = 1024;
    static constexpr int kMaxGeologicalItems = 100;
    static constexpr int kMaxFlags = 100;
    static constexpr int kMaxLogs = 50;

    CSection();
    // A working copy: its metadata block saves nothing when destroyed (CSiteAndDataInformation).
    CSection(const CSection& other);
    CSection& operator=(const CSection& other);
    ~CSection() override;

    virtual void StoreExtra(CArchive& archive) const;
    // Reads the extra value; returns `number`.
    virtual float LoadExtra(CArchive& archive, int number);

    // Sets the grid to nx by nz (each within the grid capacity) and writes the block. The
    // archive must be storing: the index is patched in through its writer.
    void Store(CArchive& archive, int nx, int nz);
    // Reads a block of any version. Throws CArchiveException on damaged data (the section is then
    // partly read: readers load into a section they can drop). False when a flag or log count
    // out of range ended the block early (that count is then 0 and the rest of the block unread).
    bool Load(CArchive& archive);
    // Latitude and longitude of the start, end and node positions from their UTM positions; the
    // number of positions converted.
    int UpdateNodeLatLon();

    // The grid capacity the data set gives its sections; nx and nz stay within it.
    void SetGridCapacity(int columns, int rows);
    int GridColumnCapacity() const { return m_gridColumnCapacity; }
    int GridRowCapacity() const { return m_gridRowCapacity; }
    // nx by nz within the capacity; cells already held keep their place, new ones are 1.0.
    void SetGridSize(int nx, int nz);
    float Cell(int i, int k) const;
    void SetCell(int i, int k, float value);

    int32_t m_blockVersion = kVersion;
    int32_t m_lengthUnitCode = 0;
    CLocation m_start;
    CLocation m_end;
    float m_distanceOffset = 0.0f;
    float m_sectionLength = 0.0f;
    int32_t m_valueB = 0;
    std::vector<CNodeLocation> m_nodes; // at most kMaxNodes
    int32_t m_utmInUse = 0;
    int32_t m_utmZone = 1;
    int32_t m_extraValue = 0;
    int32_t m_valueC = 0;
    int32_t m_valueD = 0;
    int32_t m_valueE = 1;
    CFourColumnTable m_fourColumnTable;
    // At most kMaxGeologicalItems.
    std::vector<std::unique_ptr<CGeologicalDataInformation>> m_geologicalItems;
    CSixIntRecord m_sixInts;
    std::string m_sectionText;
    std::string m_horizontalUnit;
    std::string m_verticalUnit;
    std::string m_horizontalTitle;
    std::string m_verticalTitle;
    int32_t m_valueF = 0;
    float m_valueG = 10.0f;
    float m_valueH = -1.0e8f;
    std::vector<CFlag> m_flags; // at most kMaxFlags
    int32_t m_flagSpare = 0;
    std::vector<CLog> m_logs; // at most kMaxLogs
    int32_t m_logSpare = 0;
    CSiteAndDataInformation m_metadata;
    CLeveeInformation m_levee;
    float m_sectionWidth = 0.0f; // set by the .geo reader, not stored

private:
    int m_gridColumnCapacity = 0;
    int m_gridRowCapacity = 0;
    // m_nx + 1 entries at most; the rest read as 0.
    std::vector<float> m_columnPositions;
    // Column by column, m_cellRows values each.
    std::vector<float> m_cells;
    int m_cellColumns = 0;
    int m_cellRows = 0;

    void ReadGrid(CArchive& archive, int version);
};
