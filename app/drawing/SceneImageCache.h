// The cache of rendered 3D pictures, one slot per camera setting [zoom index][elevation index]
// [azimuth index] (20 x 60 x 60). A picture is an ARGB32 cairo image surface; a slot keeps the
// size it was rendered at, so a window of another size misses and its new picture replaces the
// slot's. The pictures held stay within a memory budget: storing beyond it drops the least
// recently used pictures first (never the one just stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

typedef struct _cairo_surface cairo_surface_t;

class CScenePicture
{
public:
    // Takes over the surface (one reference).
    explicit CScenePicture(cairo_surface_t* surface);
    // A new cleared ARGB32 image; check IsValid.
    CScenePicture(int width, int height);
    ~CScenePicture();
    CScenePicture(const CScenePicture&) = delete;
    CScenePicture& operator=(const CScenePicture&) = delete;

    bool IsValid() const;
    cairo_surface_t* Surface() const { return m_surface; }
    int Width() const;
    int Height() const;
    size_t Bytes() const;

private:
    cairo_surface_t* m_surface = nullptr;
};

class CSceneImageCache
{
public:
    static constexpr int kZooms = 20;
    static constexpr int kElevations = 60;
    static constexpr int kAzimuths = 60;
    // Enough for the 60 angles of a turn at 1920 x 1080 (8 MB each).
    static constexpr size_t kDefaultBudget = size_t(512) << 20;

    // The picture of the slot when it has this size; null otherwise (and outside the tables).
    const CScenePicture* Find(int zoom, int elevation, int azimuth, int width, int height);
    // Puts the picture into its slot, replacing what was there; false (picture released) for
    // indices outside the tables or an invalid picture.
    bool Store(int zoom, int elevation, int azimuth, std::unique_ptr<CScenePicture> picture);
    void Clear();

    size_t MemoryBytes() const { return m_bytes; }
    size_t PictureCount() const { return m_slots.size(); }
    void SetMemoryBudget(size_t bytes);
    size_t MemoryBudget() const { return m_budget; }

private:
    struct Slot {
        std::unique_ptr<CScenePicture> picture;
        uint64_t lastUse = 0;
    };
    static int Key(int zoom, int elevation, int azimuth);
    void Trim(int keep);

    std::unordered_map<int, Slot> m_slots;
    size_t m_bytes = 0;
    size_t m_budget = kDefaultBudget;
    uint64_t m_clock = 0;
};
