/*
 * Keeps rendered pictures under one integer key per camera setting and counts their pixel bytes
 * against a budget. Find and Store stamp a slot from the same rising clock, and Trim compares
 * those stamps to choose what to drop. The byte total is kept beside the slots, so both must
 * change together.
 */
#include "app/drawing/SceneImageCache.h"

#include <cairo.h>

size_t CSceneImageCache::ImageBytes(const CCairoDC& image)
{
    cairo_surface_t* surface = image.Surface();
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    return static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<size_t>(cairo_image_surface_get_height(surface));
}

// Mixed radix: zoom 1, elevation 2, azimuth 3 give (1 * 60 + 2) * 60 + 3 = 3723. Store files
// nothing under -1, so Find simply misses on it.
int CSceneImageCache::Key(int zoom, int elevation, int azimuth)
{
    if (zoom < 0 || zoom >= kZooms || elevation < 0 || elevation >= kElevations || azimuth < 0 ||
        azimuth >= kAzimuths)
        return -1;
    return (zoom * kElevations + elevation) * kAzimuths + azimuth;
}

const CCairoDC* CSceneImageCache::Find(int zoom, int elevation, int azimuth, int pixelWidth, int pixelHeight,
                                       CDrawnExtent* drawn)
{
    const auto at = m_slots.find(Key(zoom, elevation, azimuth));
    if (at == m_slots.end())
        return nullptr;
    const CCairoDC& image = at->second.image;
    if (image.DeviceWidth() != pixelWidth || image.DeviceHeight() != pixelHeight)
        return nullptr;
    at->second.lastUse = ++m_clock;
    if (drawn != nullptr)
        *drawn = at->second.drawn;
    // Points into the slot itself: a rehash leaves it valid, but eviction or Clear ends it.
    return &image;
}

bool CSceneImageCache::Store(int zoom, int elevation, int azimuth, CCairoDC image, CDrawnExtent drawn)
{
    const int key = Key(zoom, elevation, azimuth);
    const size_t bytes = ImageBytes(image);
    if (key < 0 || bytes == 0)
        return false;
    Slot& slot = m_slots[key];
    m_bytes = m_bytes - slot.bytes + bytes;
    slot.image = std::move(image);
    slot.drawn = drawn;
    slot.bytes = bytes;
    slot.lastUse = ++m_clock;
    Trim(key);
    return true;
}

void CSceneImageCache::Trim(int keep)
{
    // The last picture stays even when it alone exceeds the budget. With two or more slots, one
    // other than `keep` exists, so `oldest` is always found.
    while (m_bytes > m_budget && m_slots.size() > 1) {
        auto oldest = m_slots.end();
        for (auto at = m_slots.begin(); at != m_slots.end(); ++at)
            if (at->first != keep && (oldest == m_slots.end() || at->second.lastUse < oldest->second.lastUse))
                oldest = at;
        m_bytes -= oldest->second.bytes;
        m_slots.erase(oldest);
    }
}

void CSceneImageCache::Clear()
{
    m_slots.clear();
    m_bytes = 0;
}

void CSceneImageCache::SetMemoryBudget(size_t bytes)
{
    m_budget = bytes;
    Trim(-1);
}
