#include "app/drawing/SceneImageCache.h"

#include <cairo.h>

CScenePicture::CScenePicture(cairo_surface_t* surface) : m_surface(surface) {}

CScenePicture::CScenePicture(int width, int height)
    : m_surface(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width > 0 ? width : 0, height > 0 ? height : 0))
{
}

CScenePicture::~CScenePicture()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

bool CScenePicture::IsValid() const
{
    return m_surface && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(m_surface) == CAIRO_SURFACE_TYPE_IMAGE;
}

int CScenePicture::Width() const
{
    return IsValid() ? cairo_image_surface_get_width(m_surface) : 0;
}

int CScenePicture::Height() const
{
    return IsValid() ? cairo_image_surface_get_height(m_surface) : 0;
}

size_t CScenePicture::Bytes() const
{
    if (!IsValid())
        return 0;
    return static_cast<size_t>(cairo_image_surface_get_stride(m_surface)) * static_cast<size_t>(Height());
}

int CSceneImageCache::Key(int zoom, int elevation, int azimuth)
{
    if (zoom < 0 || zoom >= kZooms || elevation < 0 || elevation >= kElevations || azimuth < 0 ||
        azimuth >= kAzimuths)
        return -1;
    return (zoom * kElevations + elevation) * kAzimuths + azimuth;
}

const CScenePicture* CSceneImageCache::Find(int zoom, int elevation, int azimuth, int width, int height)
{
    const auto at = m_slots.find(Key(zoom, elevation, azimuth));
    if (at == m_slots.end())
        return nullptr;
    const CScenePicture& picture = *at->second.picture;
    if (picture.Width() != width || picture.Height() != height)
        return nullptr;
    at->second.lastUse = ++m_clock;
    return &picture;
}

bool CSceneImageCache::Store(int zoom, int elevation, int azimuth, std::unique_ptr<CScenePicture> picture)
{
    const int key = Key(zoom, elevation, azimuth);
    if (key < 0 || !picture || !picture->IsValid())
        return false;
    Slot& slot = m_slots[key];
    if (slot.picture)
        m_bytes -= slot.picture->Bytes();
    m_bytes += picture->Bytes();
    slot.picture = std::move(picture);
    slot.lastUse = ++m_clock;
    Trim(key);
    return true;
}

void CSceneImageCache::Trim(int keep)
{
    while (m_bytes > m_budget && m_slots.size() > 1) {
        auto oldest = m_slots.end();
        for (auto at = m_slots.begin(); at != m_slots.end(); ++at)
            if (at->first != keep && (oldest == m_slots.end() || at->second.lastUse < oldest->second.lastUse))
                oldest = at;
        m_bytes -= oldest->second.picture->Bytes();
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
