/*
 * Draws GDI-style figures, text and pictures through cairo and pango. A drawing call turns its
 * logical coordinates into whole device pixels with LogicalToDevice, then writes the pen, brush or
 * text colour selected last into the cairo context just before it fills or strokes. Selections
 * therefore live in the object rather than in cairo, and can be changed without a device. A
 * caller's context is saved on entry and restored by Release, whereas a surface made here is owned
 * and destroyed with its context. Clips are further cairo save levels on top, so BeginClip and
 * EndClip must pair up. The text layout and the small ellipses are cached on first use and freed
 * by Release.
 */
#include "app/drawing/CairoDC.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

constexpr double kDefaultCellPixels = 16.0; // the system font's cell when a font gives no height
constexpr const char* kDefaultFace = "DejaVu Sans";

// Puts a pair of device edges in ascending order. This is needed even for well-formed logical
// boxes, because y changes sign on the way to the device and so top and bottom may trade places.
void Normalise(double& a, double& b)
{
    if (a > b)
        std::swap(a, b);
}

} // namespace

// The pango layout of the selected font, made again only when the font changes.
struct CCairoDC::FontCache {
    PangoLayout* layout = nullptr;
    CFont font;
    // False until a font has been applied to the layout. Comparing fonts is not enough, since the
    // first selected font could equal the default-made one stored here.
    bool valid = false;
    // The layout is a GObject, so the reference taken at its creation is given back with
    // g_object_unref.
    ~FontCache()
    {
        if (layout)
            g_object_unref(layout);
    }
};

// Sets the drawing state of a fresh device context: black pen, white brush, system font. The pen's
// width of 0 still draws, because PenPixels raises it to one pixel.
CCairoDC::CCairoDC()
{
    m_pen = CPen{PS_SOLID, 0, RGB(0, 0, 0)};
    m_brush = CBrush{BS_SOLID, RGB(255, 255, 255)};
    m_font = std::get<CFont>(GetStockObject(SYSTEM_FONT));
}

// A null context, or one already in an error state, leaves the object without a device, yet the
// scale and size are stored all the same.
CCairoDC::CCairoDC(cairo_t* cr, double unitsPerPixel, int deviceWidth, int deviceHeight) : CCairoDC()
{
    if (cr && cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        // The own reference keeps the context alive until Release. The save after it records the
        // caller's state and is the level that Release, or AdoptSurface for an own surface, has to
        // take back.
        m_cr = cairo_reference(cr);
        cairo_save(m_cr);
    }
    // The scale is a divisor in LogicalToDevice, so zero and negative values are replaced by one
    // unit per pixel.
    m_unitsPerPixel = unitsPerPixel > 0.0 ? unitsPerPixel : 1.0;
    m_deviceWidth = deviceWidth;
    m_deviceHeight = deviceHeight;
}

CCairoDC::~CCairoDC()
{
    Release();
}

// Gives back what the object holds and leaves it without a device. Since the pointers end up null,
// a second call does nothing, which lets the move assignment and the destructor both rely on it.
void CCairoDC::Release()
{
    m_fontCache.reset();
    m_stamps.reset();
    if (m_cr) {
        // Clips still open lie above the constructor's save on cairo's stack, so they must come
        // off first; otherwise the restore below would undo a clip instead of the caller's state.
        for (; m_clips > 0; --m_clips)
            cairo_restore(m_cr);
        if (!m_surface)
            cairo_restore(m_cr); // a caller's context goes back as it was given
        cairo_destroy(m_cr);
    }
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_cr = nullptr;
    m_surface = nullptr;
}

CCairoDC::CCairoDC(CCairoDC&& other) noexcept
{
    *this = std::move(other);
}

// Frees the target's own device first, then takes the context, surface, clip count and caches from
// the other object. That one is left with null pointers and no clips, so its destructor has
// nothing to release.
CCairoDC& CCairoDC::operator=(CCairoDC&& other) noexcept
{
    if (this != &other) {
        Release();
        m_cr = std::exchange(other.m_cr, nullptr);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_unitsPerPixel = other.m_unitsPerPixel;
        m_deviceWidth = other.m_deviceWidth;
        m_deviceHeight = other.m_deviceHeight;
        m_pen = other.m_pen;
        m_brush = other.m_brush;
        m_font = other.m_font;
        m_textColor = other.m_textColor;
        m_bkMode = other.m_bkMode;
        m_polyFillMode = other.m_polyFillMode;
        m_position = other.m_position;
        m_clips = std::exchange(other.m_clips, 0);
        m_fontCache = std::move(other.m_fontCache);
        m_stamps = std::move(other.m_stamps);
    }
    return *this;
}

// Takes over a surface made for a new object; no device when cairo could not make it.
CCairoDC CCairoDC::OverSurface(cairo_surface_t* surface, double unitsPerPixel, int width, int height)
{
    // Cairo reports failure through a surface in an error state, not a null pointer, so the status
    // is tested and the error surface is destroyed like a normal one.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return CCairoDC();
    }
    cairo_t* cr = cairo_create(surface);
    // The constructor takes a reference of its own, so dropping the local one on the next line
    // leaves the object as the context's holder.
    CCairoDC dc(cr, unitsPerPixel, width, height);
    cairo_destroy(cr);
    dc.AdoptSurface(surface);
    return dc;
}

// Ownership of the surface passes to this call in either case: it is kept with the context, or
// destroyed when the constructor accepted no context.
void CCairoDC::AdoptSurface(cairo_surface_t* surface)
{
    if (!m_cr) {
        cairo_surface_destroy(surface);
        return;
    }
    // Takes back the constructor's save. Once m_surface is set, Release skips its matching
    // restore, so the two have to change together to keep save and restore balanced.
    cairo_restore(m_cr); // the context is this object's own: no saved state to give back
    m_surface = surface;
}

CCairoDC CCairoDC::Image(int width, int height, double unitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return CCairoDC();
    return OverSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), unitsPerPixel, width,
                       height);
}

CCairoDC CCairoDC::Recording(int width, int height, double unitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return CCairoDC();
    // The extents bound the recording to the page, with its corner at the device origin; without
    // them cairo would record an unbounded picture.
    const cairo_rectangle_t extents{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    return OverSurface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents), unitsPerPixel,
                       width, height);
}

bool CCairoDC::IsImage() const
{
    return m_surface != nullptr && cairo_surface_get_type(m_surface) == CAIRO_SURFACE_TYPE_IMAGE;
}

uint32_t CCairoDC::Pixel(int x, int y) const
{
    if (!m_surface || cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    if (x < 0 || y < 0 || x >= m_deviceWidth || y >= m_deviceHeight)
        return 0;
    // Drawing may still be pending inside cairo, so it is flushed before the image memory is read.
    cairo_surface_flush(m_surface);
    // Rows are found by the stride, which cairo chooses and which may exceed four bytes times the
    // width.
    const unsigned char* row = cairo_image_surface_get_data(m_surface) +
                               static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface);
    uint32_t pixel;
    // ARGB32 stores a pixel as one 32-bit number in the machine's byte order, so copying four
    // bytes as a whole gives alpha in the top byte on either byte order.
    std::memcpy(&pixel, row + 4 * static_cast<size_t>(x), sizeof pixel);
    return pixel;
}

namespace
{

// std::round, halves away from zero, without the library call that a map's million points pay
// for: below 2^52 the fraction v - trunc(v) is exact.
double RoundHalfAway(double v)
{
    // Written as a negated comparison so that NaN takes this branch too. Larger values have no
    // fraction left and might not fit the 64-bit integer used below.
    if (!(std::fabs(v) < 4503599627370496.0))
        return std::round(v);
    // The cast cuts towards zero and the remainder decides: 2.5 gives t = 2 and becomes 3, -2.5
    // gives t = -2 and becomes -3, and 2.4 stays at 2.
    const double t = static_cast<double>(static_cast<int64_t>(v));
    return std::fabs(v - t) >= 0.5 ? t + std::copysign(1.0, v) : t;
}

} // namespace

void CCairoDC::LogicalToDevice(int x, int y, double& dx, double& dy) const
{
    // GDI's conversion rounds to whole device pixels; so do the fills and lines here. The
    // mapping's matrix product written out: its zero terms add nothing.
    dx = RoundHalfAway(x * (1.0 / m_unitsPerPixel));
    // The minus sign turns the upward logical axis into the downward device axis. At 4 units per
    // pixel the point (10, -10) gives 2.5 on both axes and so lands on pixel (3, 3).
    dy = RoundHalfAway(y * (-1.0 / m_unitsPerPixel));
}

void CCairoDC::BeginClip(const CRect& rect)
{
    if (!m_cr)
        return;
    double ax, ay, bx, by;
    LogicalToDevice(rect.left, rect.top, ax, ay);
    LogicalToDevice(rect.right, rect.bottom, bx, by);
    // Cairo can only narrow a clip, so the state is saved first and EndClip widens it again by
    // restoring. This also makes nested clips intersect.
    cairo_save(m_cr);
    // The clip is taken from the current path, so anything left in it would become part of the
    // clip region.
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay));
    cairo_clip(m_cr);
    ++m_clips;
}

void CCairoDC::EndClip()
{
    // An EndClip without a BeginClip is ignored. Restoring here regardless would pop the
    // constructor's save of a caller's context and unbalance Release.
    if (!m_cr || m_clips == 0)
        return;
    cairo_restore(m_cr);
    --m_clips;
}

// Scales the colour's 0 to 255 components to cairo's 0 to 1. Drawing methods call it right before
// painting, since the source is shared by fills, strokes and text.
void CCairoDC::SetSourceColor(COLORREF color, cairo_t* cr) const
{
    cairo_set_source_rgb(cr ? cr : m_cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

bool CCairoDC::PenDraws() const
{
    return m_pen.style != PS_NULL;
}

namespace
{

// The pen width in whole device pixels, at least one so that thin pens stay visible. At 4 units
// per pixel a width of 10 gives 2.5 and is drawn 3 pixels wide, while a width of 1 or 0 gives 1.
double PenPixels(const CPen& pen, double unitsPerPixel)
{
    return std::max(1.0, std::round(pen.width / unitsPerPixel));
}

// Lines of an odd pixel width lie on pixel centres, so that a one-pixel line covers one row.
double StrokeOffset(const CPen& pen, double unitsPerPixel)
{
    return static_cast<long>(PenPixels(pen, unitsPerPixel)) % 2 == 1 ? 0.5 : 0.0;
}

} // namespace

// Loads the selected pen into the context: width, line ends, dashes and colour. It leaves the
// current path alone, so callers may build the path first and apply the pen just before the
// stroke.
void CCairoDC::ApplyPen(cairo_t* cr) const
{
    if (!cr)
        cr = m_cr;
    const double width = PenPixels(m_pen, m_unitsPerPixel);
    cairo_set_line_width(cr, width);
    // Wide lines get round ends and corners. A one-pixel line gets flat ends, which do not reach
    // beyond its end points.
    cairo_set_line_cap(cr, width > 1.0 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, width > 1.0 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    // Alternating lengths of line and gap, measured in device pixels; they do not grow with the
    // pen's width.
    static const double dash[] = {18, 6};
    static const double dot[] = {3, 3};
    static const double dashDot[] = {9, 6, 3, 6};
    static const double dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (m_pen.style) {
    case PS_DASH:
        cairo_set_dash(cr, dash, 2, 0);
        break;
    case PS_DOT:
        cairo_set_dash(cr, dot, 2, 0);
        break;
    case PS_DASHDOT:
        cairo_set_dash(cr, dashDot, 4, 0);
        break;
    case PS_DASHDOTDOT:
        cairo_set_dash(cr, dashDotDot, 6, 0);
        break;
    // Other styles draw solid. The dash must be cleared explicitly, because cairo keeps the
    // pattern of the pen used before.
    default:
        cairo_set_dash(cr, nullptr, 0, 0);
        break;
    }
    SetSourceColor(m_pen.color, cr);
}

int CCairoDC::Ellipse(const CRect& rect)
{
    return Ellipse(rect.left, rect.top, rect.right, rect.bottom);
}

// Small ellipses, such as the map's point marks, come from a picture drawn once for their size,
// pen and brush: their corners lie on whole pixels and nothing is antialiased, so the copy has
// the pixels that drawing each one would give.
struct CCairoDC::StampCache {
    struct Stamp {
        int width = 0, height = 0;
        CPen pen;
        CBrush brush;
        cairo_surface_t* picture = nullptr;
        // Margin in pixels on each side of the ellipse's box, leaving room for the outline where
        // it reaches beyond the box.
        int pad = 0;
    };
    // Eight slots overwritten in turn: `next` names the one to replace, whether or not it was used
    // recently.
    Stamp stamps[8];
    int next = 0;
    ~StampCache()
    {
        for (Stamp& s : stamps)
            if (s.picture)
                cairo_surface_destroy(s.picture);
    }
};

// Draws the selected brush and pen's ellipse on the given context, either the object's own or a
// stamp's. The corners are device pixels and must be in ascending order, as Ellipse makes them;
// the interior comes first so that the outline lies on top.
void CCairoDC::DrawEllipse(cairo_t* cr, double ax, double ay, double bx, double by) const
{
    const double cx = (ax + bx) / 2.0, cy = (ay + by) / 2.0;
    const auto ellipse = [&](double rx, double ry) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // A one-pixel box has an outline radius of (1 - 1) / 2 = 0, and scaling by zero would make
        // the matrix singular and put the context in an error state. The small minimum prevents
        // that.
        cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
        // Restoring drops the scale but keeps the path, so the later stroke has an even width
        // instead of being stretched with the ellipse.
        cairo_restore(cr);
    };
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (m_brush.style != BS_NULL) {
        ellipse((bx - ax) / 2.0, (by - ay) / 2.0);
        SetSourceColor(m_brush.color, cr);
        cairo_fill(cr);
    }
    // For a box from 0 to 8 the radius is 3.5 around 4, so the outline's centre line runs from 0.5
    // to 7.5 and a one-pixel pen stays within the box.
    if (PenDraws()) {
        // The outline runs through the centres of the box's outermost pixels.
        ellipse((bx - ax - 1.0) / 2.0, (by - ay - 1.0) / 2.0);
        ApplyPen(cr);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

int CCairoDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!m_cr)
        return 0;
    double ax, ay, bx, by;
    LogicalToDevice(x1, y1, ax, ay);
    LogicalToDevice(x2, y2, bx, by);
    Normalise(ax, bx);
    Normalise(ay, by);
    // A box that rounds to less than one pixel in either direction draws nothing but still counts
    // as success.
    if (bx - ax < 1.0 || by - ay < 1.0)
        return 1;
    const int width = static_cast<int>(bx - ax), height = static_cast<int>(by - ay);
    cairo_matrix_t user;
    cairo_get_matrix(m_cr, &user);
    // A stamp matches direct drawing only if user space is unscaled, unrotated and shifted by
    // whole pixels. A caller's context, such as a printer's, may be otherwise and then gets the
    // ellipse as a path.
    const bool pixelSpace = user.xx == 1.0 && user.yy == 1.0 && user.xy == 0.0 && user.yx == 0.0 &&
                            user.x0 == std::floor(user.x0) && user.y0 == std::floor(user.y0);
    if (!pixelSpace || width > 64 || height > 64) {
        DrawEllipse(m_cr, ax, ay, bx, by);
        return 1;
    }
    if (!m_stamps)
        m_stamps = std::make_unique<StampCache>();
    StampCache::Stamp* stamp = nullptr;
    // Pen and brush are part of the key because the picture has their colours and outline baked
    // in. An empty slot has no picture and is passed over.
    for (StampCache::Stamp& s : m_stamps->stamps)
        if (s.picture && s.width == width && s.height == height && s.pen == m_pen && s.brush == m_brush)
            stamp = &s;
    if (!stamp) {
        stamp = &m_stamps->stamps[m_stamps->next];
        m_stamps->next = (m_stamps->next + 1) % 8;
        // The replaced picture is destroyed before the assignment below overwrites the pointer to
        // it.
        if (stamp->picture)
            cairo_surface_destroy(stamp->picture);
        // One pixel more than the pen's width. A 3-pixel pen gives a margin of 4, so a 10 by 10
        // ellipse is kept in an 18 by 18 picture with its box starting at (4, 4).
        const int pad = static_cast<int>(PenPixels(m_pen, m_unitsPerPixel)) + 1;
        *stamp = {width,
                  height,
                  m_pen,
                  m_brush,
                  cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 2 * pad, height + 2 * pad),
                  pad};
        cairo_t* cr = cairo_create(stamp->picture);
        DrawEllipse(cr, pad, pad, pad + width, pad + height);
        cairo_destroy(cr);
    }
    // The picture's corner lies up and left of the ellipse's box by the margin, and may be
    // negative near the image's edge. The casts lose nothing, as the corners are whole numbers
    // already.
    const int left = static_cast<int>(ax) - stamp->pad, top = static_cast<int>(ay) - stamp->pad;
    const int size = width + 2 * stamp->pad, tall = height + 2 * stamp->pad;
    // Writing to image memory bypasses cairo's clip, so an open clip sends the stamp through cairo
    // below. So do recordings and callers' contexts, which offer no own image memory to write.
    if (m_clips == 0 && m_surface && cairo_surface_get_type(m_surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_ARGB32) {
        // Our own image: the stamp's pixels are either untouched or opaque, so copying the opaque
        // ones is what painting it over the image gives.
        cairo_surface_flush(m_surface);
        // Both surfaces are flushed before their memory is touched, or pending drawing could be
        // missed in the stamp or land later over the copied pixels.
        cairo_surface_flush(stamp->picture);
        unsigned char* to = cairo_image_surface_get_data(m_surface);
        const unsigned char* from = cairo_image_surface_get_data(stamp->picture);
        const int toStride = cairo_image_surface_get_stride(m_surface);
        const int fromStride = cairo_image_surface_get_stride(stamp->picture);
        const int imageWidth = cairo_image_surface_get_width(m_surface);
        const int imageHeight = cairo_image_surface_get_height(m_surface);
        // Rows and columns outside the image are skipped. With top = -3 the copy starts at stamp
        // row 3, which lands on image row 0.
        for (int y = std::max(0, -top); y < tall && top + y < imageHeight; ++y) {
            const uint32_t* source =
                reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y) * fromStride);
            uint32_t* target = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(top + y) * toStride);
            for (int x = std::max(0, -left); x < size && left + x < imageWidth; ++x)
                if ((source[x] >> 24) == 0xFF)
                    target[left + x] = source[x];
        }
        // Cairo did not make this change itself, so it has to be told that the pixels differ from
        // what it may have cached.
        cairo_surface_mark_dirty_rectangle(m_surface, left, top, size, tall);
        return 1;
    }
    // Places the picture's corner at the box's corner less the margin, then fills a rectangle of
    // just the picture's size. Transparent stamp pixels leave the background as it was.
    cairo_set_source_surface(m_cr, stamp->picture, ax - stamp->pad, ay - stamp->pad);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, ax - stamp->pad, ay - stamp->pad, width + 2 * stamp->pad, height + 2 * stamp->pad);
    cairo_fill(m_cr);
    return 1;
}

// Returns the font held before, so a caller can put it back afterwards. The layout is not touched
// here; TextOut notices the change when it next draws.
CFont CCairoDC::SelectObject(const CFont& font)
{
    return std::exchange(m_font, font);
}

CBrush CCairoDC::SelectObject(const CBrush& brush)
{
    return std::exchange(m_brush, brush);
}

CPen CCairoDC::SelectObject(const CPen& pen)
{
    return std::exchange(m_pen, pen);
}

CPoint CCairoDC::MoveTo(int x, int y)
{
    return std::exchange(m_position, CPoint{x, y});
}

CPoint CCairoDC::LineTo(int x, int y)
{
    // The position moves even when there is no device or the pen is null, so a following LineTo
    // starts at the right point.
    const CPoint from = std::exchange(m_position, CPoint{x, y});
    if (!m_cr || !PenDraws())
        return from;
    double ax, ay, bx, by;
    LogicalToDevice(from.x, from.y, ax, ay);
    LogicalToDevice(x, y, bx, by);
    const double offset = StrokeOffset(m_pen, m_unitsPerPixel);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, ax + offset, ay + offset);
    cairo_line_to(m_cr, bx + offset, by + offset);
    ApplyPen();
    cairo_stroke(m_cr);
    return from;
}

int CCairoDC::TextOut(int x, int y, const char* text)
{
    // A null pointer is drawn as an empty string, since constructing a std::string from null is
    // undefined.
    return TextOut(x, y, std::string(text ? text : ""));
}

int CCairoDC::TextOut(int x, int y, const std::string& text)
{
    if (!m_cr)
        return 0;
    if (!m_fontCache)
        m_fontCache = std::make_unique<FontCache>();
    FontCache& cache = *m_fontCache;
    if (!cache.layout)
        cache.layout = pango_cairo_create_layout(m_cr);
    // Setting up a font means measuring text, so it is done only when the selected font differs
    // from the one the layout holds.
    if (!cache.valid || !(cache.font == m_font)) {
        const std::string& face = m_font.faceName;
        // The family is a list that pango tries in order, so an unavailable face falls back to the
        // default one.
        const std::string family =
            face.empty() || face == "System" ? std::string(kDefaultFace) : face + "," + kDefaultFace;
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, family.c_str());
        pango_font_description_set_weight(description,
                                          m_font.weight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description,
                                         m_font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // A positive height is the whole cell (ascent and descent), a negative one the em alone.
        const double wanted =
            m_font.height == 0 ? kDefaultCellPixels : std::abs(m_font.height) / m_unitsPerPixel;
        pango_font_description_set_absolute_size(description, std::max(1.0, wanted) * PANGO_SCALE);
        pango_layout_set_font_description(cache.layout, description);
        // Pango sizes the em, not the cell, so the font is set at the wanted size, one line is
        // measured and the size is scaled by the ratio. Wanting 20 pixels and measuring 25 gives
        // 20 * 20 / 25 = 16.
        if (m_font.height >= 0) {
            pango_layout_set_text(cache.layout, "X", -1);
            PangoRectangle logical;
            pango_layout_get_extents(cache.layout, nullptr, &logical);
            const double cell = static_cast<double>(logical.height) / PANGO_SCALE;
            if (cell > 0.0) {
                pango_font_description_set_absolute_size(description,
                                                         std::max(1.0, wanted * wanted / cell) * PANGO_SCALE);
                pango_layout_set_font_description(cache.layout, description);
            }
        }
        // A new list is set even when it stays empty, which clears the underline or strike-out of
        // the font used before.
        PangoAttrList* attributes = pango_attr_list_new();
        if (m_font.underline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (m_font.strikeOut)
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        // The layout takes its own reference to the list and copied the description earlier, so
        // both local ones can be released here.
        pango_layout_set_attributes(cache.layout, attributes);
        pango_attr_list_unref(attributes);
        pango_font_description_free(description);
        cache.font = m_font;
        cache.valid = true;
    }
    pango_layout_set_text(cache.layout, text.c_str(), static_cast<int>(text.size()));
    double dx, dy;
    LogicalToDevice(x, y, dx, dy);
    cairo_save(m_cr);
    // Moving the origin to the insertion point first makes the rotation turn the text about that
    // point. Escapement counts tenths of a degree: 900 gives 900 * pi / 1800, a quarter turn.
    cairo_translate(m_cr, dx, dy);
    // Escapement is counter-clockwise on the page; device y grows downwards.
    cairo_rotate(m_cr, -m_font.escapement * M_PI / 1800.0);
    // The layout outlives single calls while the transformation changes with each text, so pango
    // must be brought up to date before measuring or showing it.
    pango_cairo_update_layout(m_cr, cache.layout);
    // The background is filled before the text and in the rotated frame, so it turns with the text
    // and lies beneath it.
    if (m_bkMode == OPAQUE) {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(cache.layout, nullptr, &logical);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(m_cr, logical.x, logical.y, logical.width, logical.height);
        cairo_set_source_rgb(m_cr, 1.0, 1.0, 1.0);
        cairo_fill(m_cr);
    }
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_move_to(m_cr, 0.0, 0.0);
    SetSourceColor(m_textColor);
    pango_cairo_show_layout(m_cr, cache.layout);
    cairo_restore(m_cr);
    // The path is not part of cairo's saved state, so the point set by the move above would
    // otherwise survive the restore.
    cairo_new_path(m_cr);
    return 1;
}

// Selects the stock object by its kind and returns the one of the same kind held before. An index
// that yields none of the three changes nothing and returns an empty object.
CGdiObject CCairoDC::SelectStockObject(int index)
{
    const CGdiObject object = GetStockObject(index);
    if (const CPen* pen = std::get_if<CPen>(&object))
        return SelectObject(*pen);
    if (const CBrush* brush = std::get_if<CBrush>(&object))
        return SelectObject(*brush);
    if (const CFont* font = std::get_if<CFont>(&object))
        return SelectObject(*font);
    return std::monostate{};
}

int CCairoDC::StretchBlt(int x, int y, int width, int height, const CQuellionDC* source, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight,
                         uint32_t /*rasterOperation: only copies are drawn*/)
{
    // The pixels are read from a cairo surface, so a source of another back end, or one without a
    // device, is refused with 0.
    const CCairoDC* from = dynamic_cast<const CCairoDC*>(source);
    if (!m_cr || !from || !from->m_cr)
        return 0;
    double ax, ay, bx, by, sax, say, sbx, sby;
    LogicalToDevice(x, y, ax, ay);
    LogicalToDevice(x + width, y + height, bx, by);
    // The source rectangle is mapped with the source's own scale, which may differ from this
    // object's.
    from->LogicalToDevice(sourceX, sourceY, sax, say);
    from->LogicalToDevice(sourceX + sourceWidth, sourceY + sourceHeight, sbx, sby);
    // Extents that round to nothing would divide by zero or make a singular matrix in the scaling
    // below.
    if (sbx == sax || sby == say || bx == ax || by == ay)
        return 0;
    cairo_surface_t* picture = from->m_surface ? from->m_surface : cairo_get_target(from->m_cr);
    cairo_surface_flush(picture);
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay));
    // The paint below covers the whole clip region, so this clip is what confines the copy to the
    // target rectangle.
    cairo_clip(m_cr);
    // Opposite signs of the two extents flip the picture along that axis.
    cairo_translate(m_cr, ax, ay);
    // Maps source pixels onto the target. A source from 0 to 100 drawn from 50 to 250 is scaled by
    // 2, so source column 10 lands at 50 + 2 * 10 = 70.
    cairo_scale(m_cr, (bx - ax) / (sbx - sax), (by - ay) / (sby - say));
    cairo_translate(m_cr, -sax, -say);
    cairo_set_source_surface(m_cr, picture, 0.0, 0.0);
    // Nearest-pixel sampling keeps the source's colours unmixed, and the source operator replaces
    // target pixels, alpha included, instead of blending over them.
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    return 1;
}

int CCairoDC::FillRect(const CRect& rect, const CBrush* brush)
{
    if (!m_cr || !brush)
        return 0;
    if (brush->style == BS_NULL)
        return 1;
    double ax, ay, bx, by;
    LogicalToDevice(rect.left, rect.top, ax, ay);
    LogicalToDevice(rect.right, rect.bottom, bx, by);
    Normalise(ax, bx);
    Normalise(ay, by);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, ax, ay, bx - ax, by - ay);
    SetSourceColor(brush->color);
    cairo_fill(m_cr);
    return 1;
}

int CCairoDC::Polygon(const CPoint* points, int count)
{
    if (!m_cr || !points || count < 2)
        return 0;
    // The corners are converted once and used for both interior and outline, which differ only by
    // the pen's offset.
    std::vector<std::pair<double, double>> device(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        LogicalToDevice(points[i].x, points[i].y, device[static_cast<size_t>(i)].first,
                        device[static_cast<size_t>(i)].second);
    const auto path = [&](double offset) {
        cairo_new_path(m_cr);
        cairo_move_to(m_cr, device[0].first + offset, device[0].second + offset);
        for (size_t i = 1; i < device.size(); ++i)
            cairo_line_to(m_cr, device[i].first + offset, device[i].second + offset);
        cairo_close_path(m_cr);
    };
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    if (m_brush.style != BS_NULL) {
        // Corners on whole pixels fill the pixels inside, the right and bottom edges left out.
        cairo_set_fill_rule(m_cr,
                            m_polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        path(0.0);
        SetSourceColor(m_brush.color);
        cairo_fill(m_cr);
    }
    // Drawn after the fill so that the outline stays on top. The path has to be built again
    // because filling consumed the first one.
    if (PenDraws()) {
        path(StrokeOffset(m_pen, m_unitsPerPixel));
        ApplyPen();
        cairo_stroke(m_cr);
    }
    return 1;
}

void CCairoDC::FillPolygons(const CPoint* points, const int* counts, int polygons, COLORREF color)
{
    if (!m_cr || !points || !counts)
        return;
    std::vector<std::pair<double, double>> device;
    // LogicalToDevice's mapping, its matrix products written out for the many points.
    const double across = 1.0 / m_unitsPerPixel, up = -1.0 / m_unitsPerPixel;
    cairo_new_path(m_cr);
    const CPoint* polygon = points;
    // The step uses the count of the polygon just handled, before p advances, and runs after
    // `continue` too, so skipped polygons do not shift later ones. A negative count moves nothing.
    for (int p = 0; p < polygons; polygon += std::max(counts[p], 0), ++p) {
        const int count = counts[p];
        if (count < 2)
            continue;
        device.resize(static_cast<size_t>(count));
        double area = 0.0;
        for (int i = 0; i < count; ++i)
            device[static_cast<size_t>(i)] = {RoundHalfAway(across * polygon[i].x),
                                              RoundHalfAway(up * polygon[i].y)};
        // Sums twice the signed area, with j trailing i and starting at the last corner to include
        // the closing edge. The triangle (0,0), (4,0), (0,4) gives 16; listed backwards it gives
        // -16 and is reversed below.
        for (int i = 0, j = count - 1; i < count; j = i++)
            area += device[static_cast<size_t>(j)].first * device[static_cast<size_t>(i)].second -
                    device[static_cast<size_t>(i)].first * device[static_cast<size_t>(j)].second;
        // One turning sense for all, so that under the winding rule the path is their union.
        if (area < 0.0)
            std::reverse(device.begin(), device.end());
        cairo_move_to(m_cr, device[0].first, device[0].second);
        // Left open: a fill closes each subpath itself, and an explicit close costs as much as
        // two more points.
        for (size_t i = 1; i < device.size(); ++i)
            cairo_line_to(m_cr, device[i].first, device[i].second);
    }
    FillPathWinding(color);
}

// Takes the corners as they are, without rounding or checking their turning sense. Polygons
// turning opposite ways would cancel to winding number zero where they overlap and leave a hole
// there.
void CCairoDC::FillPixelPolygons(const double* corners, const int* counts, int polygons, COLORREF color)
{
    if (!m_cr || !corners || !counts)
        return;
    cairo_new_path(m_cr);
    const double* polygon = corners;
    for (int p = 0; p < polygons; polygon += 2 * std::max(counts[p], 0), ++p) {
        if (counts[p] < 2)
            continue;
        cairo_move_to(m_cr, polygon[0], polygon[1]);
        for (int i = 1; i < counts[p]; ++i)
            cairo_line_to(m_cr, polygon[2 * i], polygon[2 * i + 1]);
    }
    FillPathWinding(color);
}

// Callers have checked the context and started a new path. Filling consumes the path, so the next
// figure starts empty.
void CCairoDC::FillPathWinding(COLORREF color)
{
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    SetSourceColor(color);
    cairo_fill(m_cr);
}

void CCairoDC::StrokePolylines(const CPoint* points, const int* counts, int lines)
{
    if (!m_cr || !points || !counts || lines < 1 || !PenDraws())
        return;
    const double offset = StrokeOffset(m_pen, m_unitsPerPixel);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(m_cr);
    const CPoint* line = points;
    // Lines with fewer than two points are skipped, but their points are still stepped over.
    for (int l = 0; l < lines; line += std::max(counts[l], 0), ++l)
        if (counts[l] >= 2)
            AddLinePath(line, counts[l], offset);
    ApplyPen();
    cairo_stroke(m_cr);
}

// Begins no new path and strokes nothing, so StrokePolylines can gather many lines before its
// single stroke, while Polyline adds just one.
void CCairoDC::AddLinePath(const CPoint* points, int count, double offset)
{
    for (int i = 0; i < count; ++i) {
        double dx, dy;
        LogicalToDevice(points[i].x, points[i].y, dx, dy);
        if (i == 0)
            cairo_move_to(m_cr, dx + offset, dy + offset);
        else
            cairo_line_to(m_cr, dx + offset, dy + offset);
    }
}

int CCairoDC::SetPolyFillMode(int mode)
{
    return std::exchange(m_polyFillMode, mode);
}

int CCairoDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!m_cr)
        return 0;
    double ax, ay, bx, by;
    LogicalToDevice(x1, y1, ax, ay);
    LogicalToDevice(x2, y2, bx, by);
    Normalise(ax, bx);
    Normalise(ay, by);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    if (m_brush.style != BS_NULL) {
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, ax, ay, bx - ax, by - ay);
        SetSourceColor(m_brush.color);
        cairo_fill(m_cr);
    }
    // A box from 10 to 20 with a one-pixel pen is stroked from 10.5 to 19.5, covering pixels 10
    // and 19 but not 20. A box that rounds to no width or height gets no outline.
    if (PenDraws() && bx - ax >= 1.0 && by - ay >= 1.0) {
        // The outline lies inside the box, its right and bottom edges one pixel in.
        const double offset = StrokeOffset(m_pen, m_unitsPerPixel);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, ax + offset, ay + offset, bx - ax - 1.0, by - ay - 1.0);
        ApplyPen();
        cairo_stroke(m_cr);
    }
    return 1;
}

int CCairoDC::Rectangle(const CRect& rect)
{
    return Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

int CCairoDC::Polyline(const CPoint* points, int count)
{
    if (!m_cr || !points || count < 2)
        return 0;
    // A null pen counts as success, unlike a missing device or too few points, which return 0.
    if (!PenDraws())
        return 1;
    const double offset = StrokeOffset(m_pen, m_unitsPerPixel);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(m_cr);
    AddLinePath(points, count, offset);
    ApplyPen();
    cairo_stroke(m_cr);
    return 1;
}

// Reverses LogicalToDevice up to rounding, for the two corners separately. At 2 units per pixel
// the device point (3, 5) becomes (6, -10). The corners are not reordered, so a top above the
// bottom on the device has the larger logical y.
int CCairoDC::DPtoLP(CRect& rect)
{
    const auto toLogical = [this](int& x, int& y) {
        x = static_cast<int>(std::lround(x * m_unitsPerPixel));
        y = static_cast<int>(std::lround(-y * m_unitsPerPixel));
    };
    toLogical(rect.left, rect.top);
    toLogical(rect.right, rect.bottom);
    return 1;
}

COLORREF CCairoDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

int CCairoDC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

bool HasDevice(const CQuellionDC& dc)
{
    // The pointer form of dynamic_cast gives null for another back end instead of throwing, and
    // null then counts as having no device.
    const CCairoDC* cairo = dynamic_cast<const CCairoDC*>(&dc);
    return cairo && cairo->HasDevice();
}
