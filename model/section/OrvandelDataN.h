// The section data set with its per-line records: a site label per line (CSiteLabel), borings
// assigned to lines, the distinct node x of all lines, extra polylines per line, and the GA flag
// of files of the genetic-algorithm inversion. Reads and writes the section text file and takes
// over the hand-over block of the sibling refraction program.
//
// Labels exist once AllocateAll ran; they are made as lines (or value columns) use them, up to
// LabelCapacity(), and a label not made yet reads as a label in its initial state.
#pragma once

#include "model/section/OrvandelData.h"
#include "survey/records/Nvalue.h"
#include "survey/records/SiteLabel.h"

#include <string>
#include <string_view>
#include <vector>

class COrvandelDataN : public COrvandelData
{
public:
    static constexpr int kMaxBorings = 201;

    struct ExtraPolylinePoint {
        float x = 0.0f;
        float z = 0.0f;
        float third = 0.0f;
    };

    COrvandelDataN();
    ~COrvandelDataN() override;

    void FreeArrays() override;
    int InitAndClear(int lines, int nodes, int columns, int a, int b, int c) override;
    void ClearCounts() override;
    int ImportSharedBlock(const unsigned char* block, size_t size, std::string& folder) override;

    // Allocates for (lines, nodes, columns) with cleared counts, no borings, labels in their
    // initial state and no extra polylines; the view uses (2000, 2000, 100).
    void AllocateAll(int lines, int nodes, int columns);

    // Section text file. 0 after reading; -1, with the reason told, when the file cannot be
    // opened (the data set unchanged); kRefused when it does not parse or a count exceeds the capacities (the
    // data set unchanged). g_sectionName is emptied first; the file's name line goes to it and to
    // sectionName. A file that ends early keeps what came before its end, each count saying what
    // was read.
    int ReadSectionFile(const std::string& path);
    // The same from the file's bytes.
    int ReadSectionBytes(std::string_view bytes);
    // The full form at version max(version, 17), with sectionName as its name line; false when
    // the file could not be written.
    bool WriteSectionFile(const std::string& path, int dataType, int withVelocityTable);

    // Sorted node x of all lines, values within 0.001 of one already listed left out.
    void CollectDistinctX();
    // True when the largest minimum and the largest maximum reliable depth over the lines'
    // labels are both above 0.
    bool HasReliableDepths() const;
    // Moves each line's label position into the georeference's projected plane (see the .cpp);
    // with logFlag 1 traces to "SetGlobalCoordinate_<index>.txt" in the folder. 0 without a
    // georeference, else 1.
    int RotateToGlobalCoordinates(int index, const std::string& folder, int unitFlag, int logFlag);

    int LabelCapacity() const;
    // Label i, made (in its initial state) when missing; i must be below LabelCapacity().
    CSiteLabel& SiteLabel(int i);
    // Label i, or a label in its initial state when it was not made.
    const CSiteLabel& SiteLabelAt(int i) const;

    std::vector<CSiteLabel> siteLabels;
    std::vector<CNvalue> borings; // at most kMaxBorings
    std::vector<float> distinctX;
    std::vector<std::vector<ExtraPolylinePoint>> extraPolylines; // per line; N + 1 points each
    int32_t gaFlag = 0;
    std::string sectionName; // the name line of the section file read last
    int32_t labelsAllocated = 0;
    int32_t extraPolylinesAllocated = 0;
};
