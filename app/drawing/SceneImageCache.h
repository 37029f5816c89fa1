// The cache of rendered 3D pictures, one slot per camera setting [zoom index][elevation index]
// [azimuth index] (20 x 60 x 60). A picture is an ARGB32 image (CCairoDC::Image); a slot keeps
// the pixel size it was rendered at, so a window of another size misses and its new picture
// replaces the slot's. The pictures held stay within a memory budget: storing beyond it drops
// the least recently used pictures first (never the one just stored). A picture keeps the extent
// its render drew, which may reach past the picture (the window shows a part of the scene): a
// paint from the cache reports that extent as the render did, so an export sized from it
// renders once, not once at the picture's size and again at the scene's.
#pragma once

#include "app/drawing/CairoDC.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// Logical units across and down.
struct CDrawnExtent {
    int width = 0;
    int height = 0;
};

class CSceneImageCache
{
public:
    static constexpr int kZooms = 20;
    static constexpr int kElevations = 60;
    static constexpr int kAzimuths = 60;
    // The 60 angles of a turn at 1920 x 1080 (8 MB each) with room to spare.
    static constexpr size_t kDefaultBudget = size_t(512) << 20;

    // The picture of the slot when it has this pixel size, and into `drawn` the extent stored
    // with it; null otherwise (and outside the tables).
    const CCairoDC* Find(int zoom, int elevation, int azimuth, int pixelWidth, int pixelHeight,
                         CDrawnExtent* drawn = nullptr);
    // Puts the image and the extent its render drew into its slot, replacing what was there;
    // false (image released) for indices outside the tables or anything but an image.
    bool Store(int zoom, int elevation, int azimuth, CCairoDC image, CDrawnExtent drawn = {});
    void Clear();

    size_t MemoryBytes() const { return m_bytes; }
    size_t PictureCount() const { return m_slots.size(); }
    void SetMemoryBudget(size_t bytes);
    size_t MemoryBudget() const { return m_budget; }
    // The bytes an image's pixels take; 0 for anything but an image.
    static size_t ImageBytes(const CCairoDC& image);

private:
    struct Slot {
        CCairoDC image;
        CDrawnExtent drawn;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    static int Key(int zoom, int elevation, int azimuth);
    void Trim(int keep);

    std::unordered_map<int, Slot> m_slots;
    size_t m_bytes = 0;
    size_t m_budget = kDefaultBudget;
    uint64_t m_clock = 0;
};
