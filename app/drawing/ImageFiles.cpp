/*
 * Turns a drawn picture into the bytes of an image file held in memory, as PNG, JPEG, BMP, GIF or
 * SVG, and picks the raster format from a path's extension. The JPEG and GIF encoders start from a
 * copy of the pixels without alpha, BMP asks the picture for one pixel at a time, and PNG reads
 * the cairo surface directly. PNG and SVG also accept a picture that has a cairo context but no
 * surface of its own. The libraries deliver their output through callbacks that append to a
 * std::string, or, for JPEG, into a malloc buffer copied afterwards. A failed encoding gives an
 * empty string, so callers test for emptiness.
 */
#include "app/drawing/ImageFiles.h"

#include "app/drawing/CairoDC.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace
{

// The image's pixels as 0x00RRGGBB rows, top first; empty for anything but an image.
struct CRgbPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

// Masks off the alpha byte without undoing cairo's premultiplication, so a translucent pixel comes
// out as if laid over black: half-transparent white, 0x80808080, becomes 0x00808080.
CRgbPixels ReadPixels(const CCairoDC& image)
{
    CRgbPixels out;
    cairo_surface_t* surface = image.Surface();
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return out;
    // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0)
        return out;
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by cairo's stride in bytes, while the copy is packed with exactly width
        // entries a row.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        std::transform(row, row + width, out.rgb.begin() + static_cast<ptrdiff_t>(y) * width,
                       [](uint32_t p) { return p & 0x00FFFFFFu; });
    }
    return out;
}

// Emits the lowest byte first whatever the machine's own byte order: 3780 is 0x0EC4, so four bytes
// give C4 0E 00 00.
void PutLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 32-bit BI_RGB bitmap, rows bottom-up.
std::string BmpBytes(const CCairoDC& image)
{
    const uint32_t width = static_cast<uint32_t>(image.DeviceWidth());
    const uint32_t height = static_cast<uint32_t>(image.DeviceHeight());
    // Four bytes a pixel keep every row a multiple of four bytes long, as BMP demands, so no row
    // padding is written. A picture of 2 by 3 has 24 pixel bytes and a file of 54 + 24 = 78.
    const uint32_t pixelBytes = width * height * 4;
    std::string out;
    out.reserve(54 + pixelBytes);
    out += "BM";
    PutLittleEndian(out, 54 + pixelBytes, 4);
    PutLittleEndian(out, 0, 4);
    // The pixels start right after the 14-byte file header and the 40-byte info header, which is
    // where 54 comes from.
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, width, 4);
    // A positive height declares the rows bottom-up, so the loop below has to run from the last
    // row to the first.
    PutLittleEndian(out, height, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 32, 2);
    PutLittleEndian(out, 0, 4); // BI_RGB
    PutLittleEndian(out, pixelBytes, 4);
    // The field counts pixels per metre: 96 / 0.0254 is about 3779.5, rounded up.
    PutLittleEndian(out, 3780, 4); // 96 dpi
    PutLittleEndian(out, 3780, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    for (int y = static_cast<int>(height) - 1; y >= 0; --y)
        for (int x = 0; x < static_cast<int>(width); ++x)
            PutLittleEndian(out, image.Pixel(x, y), 4); // B, G, R, A in memory order
    return out;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the encoder's start, where the compressor is released.
struct CJpegError {
    // Has to stay the first member: libjpeg hands back only a pointer to this part, and
    // JpegErrorExit casts it to the whole struct to find the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<CJpegError*>(info->err)->back, 1);
}

// Takes the place of libjpeg's handler for warnings and trace messages, which would print to
// stderr.
void JpegSilent(j_common_ptr, int) {}

// Only plain data lives between setjmp and the jumps back to it.
bool EncodeJpeg(const CRgbPixels& pixels, const unsigned char* rows, unsigned char** buffer,
                unsigned long* size)
{
    // Zeroed so that jpeg_destroy_compress finds no memory manager to release if the jump comes
    // before one has been set up.
    jpeg_compress_struct info{};
    CJpegError error{};
    // The error manager and the jump target must both be in place before jpeg_create_compress,
    // which can itself report a fatal error.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegSilent;
    if (setjmp(error.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(pixels.width);
    info.image_height = static_cast<JDIMENSION>(pixels.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also overwrite quality and
    // sampling, so those are set after.
    jpeg_set_defaults(&info);
    // Lines and text of a drawing blur at lower settings.
    jpeg_set_quality(&info, 90, TRUE);
    // The default samples the first component, luminance, at twice the density of the colour ones.
    // With a factor of 1 all three have the same resolution, so thin coloured lines keep their
    // colour.
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(pixels.width) * 3;
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rows + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::string JpegBytes(const CCairoDC& image)
{
    const CRgbPixels pixels = ReadPixels(image);
    if (pixels.rgb.empty())
        return {};
    // Tightly packed R, G, B bytes, as input_components = 3 expects: 0x00112233 becomes 11 22 33.
    std::vector<unsigned char> rows(pixels.rgb.size() * 3);
    for (size_t n = 0; n < pixels.rgb.size(); ++n) {
        rows[3 * n] = static_cast<unsigned char>(pixels.rgb[n] >> 16);
        rows[3 * n + 1] = static_cast<unsigned char>(pixels.rgb[n] >> 8);
        rows[3 * n + 2] = static_cast<unsigned char>(pixels.rgb[n]);
    }
    // Starting from null and zero makes jpeg_mem_dest allocate the output itself with malloc,
    // hence std::free rather than delete.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool encoded = EncodeJpeg(pixels, rows.data(), &buffer, &size);
    std::string out;
    if (encoded && buffer)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// giflib takes a returned count other than the one requested as a write error, so the full count
// reports success.
int WriteToString(GifFileType* file, const GifByteType* bytes, int count)
{
    static_cast<std::string*>(file->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    return count;
}

// The palette and each pixel's index in it: the image's own colours when there are at most 256
// (a drawing of flat colours keeps them exactly), otherwise a median-cut palette of 256.
bool Palette(const CRgbPixels& pixels, std::vector<GifColorType>& colours, std::vector<GifByteType>& indices)
{
    indices.resize(pixels.rgb.size());
    std::unordered_map<uint32_t, GifByteType> exact;
    colours.clear();
    for (size_t n = 0; n < pixels.rgb.size(); ++n) {
        // A new colour's index is the palette size before it is added, 0 for the first and 255 for
        // the 256th. For a 257th the cast wraps to 0, but the loop breaks before that index is
        // used.
        const auto [at, added] = exact.try_emplace(pixels.rgb[n], static_cast<GifByteType>(colours.size()));
        if (added) {
            if (colours.size() == 256)
                break;
            const uint32_t c = pixels.rgb[n];
            colours.push_back(GifColorType{static_cast<GifByteType>(c >> 16),
                                           static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)});
        }
        indices[n] = at->second;
        // Success is returned from inside the loop because the code after it is reached by the
        // break, when there are too many colours. GifBytes rejects an empty image before calling.
        if (n + 1 == pixels.rgb.size())
            return true;
    }
    // The quantizer wants one plane per channel. It writes every index anew, so the partial
    // results of the exact pass are dropped.
    std::vector<GifByteType> red(pixels.rgb.size()), green(pixels.rgb.size()), blue(pixels.rgb.size());
    for (size_t n = 0; n < pixels.rgb.size(); ++n) {
        red[n] = static_cast<GifByteType>(pixels.rgb[n] >> 16);
        green[n] = static_cast<GifByteType>(pixels.rgb[n] >> 8);
        blue[n] = static_cast<GifByteType>(pixels.rgb[n]);
    }
    int size = 256;
    colours.assign(256, GifColorType{});
    return GifQuantizeBuffer(static_cast<unsigned>(pixels.width), static_cast<unsigned>(pixels.height), &size,
                             red.data(), green.data(), blue.data(), indices.data(), colours.data()) == GIF_OK;
}

std::string GifBytes(const CCairoDC& image)
{
    const CRgbPixels pixels = ReadPixels(image);
    std::vector<GifColorType> colours;
    std::vector<GifByteType> indices;
    // GIF stores width and height in 16 bits. The palette is tested last, so that its work is done
    // only for an image that fits.
    if (pixels.rgb.empty() || pixels.width > 0xFFFF || pixels.height > 0xFFFF ||
        !Palette(pixels, colours, indices))
        return {};
    // A colour table holds a power of two entries, at least 2.
    int tableSize = 2;
    // Five colours give a table of 8, 256 give 256, and a single colour still gives 2.
    while (tableSize < static_cast<int>(colours.size()))
        tableSize *= 2;
    // GifMakeMapObject reads tableSize entries, so the list is padded with black, which no pixel
    // index refers to.
    colours.resize(static_cast<size_t>(tableSize), GifColorType{});
    std::string out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, WriteToString, &error);
    if (!file)
        return {};
    ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
    // The order is fixed by the format: screen with the global colour table, then the image
    // header, then the rows from the top. The null map means that the image has no table of its
    // own.
    bool ok = map && EGifPutScreenDesc(file, pixels.width, pixels.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, pixels.width, pixels.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < pixels.height; ++y)
        ok =
            EGifPutLine(file, indices.data() + static_cast<size_t>(y) * pixels.width, pixels.width) == GIF_OK;
    // giflib keeps its own copy of the table, so this one can go before the file is closed.
    if (map)
        GifFreeMapObject(map);
    // Closing writes the trailer and releases the file, so the call stands left of && and runs
    // even after an earlier failure.
    ok = EGifCloseFile(file, &error) == GIF_OK && ok;
    return ok ? out : std::string();
}

} // namespace

namespace
{

// Cairo's stream callback for both PNG and SVG; closure is the string being filled.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The picture on an image surface of its size: the image itself, or a rendering of the recording.
cairo_surface_t* RasterOf(cairo_surface_t* surface, cairo_t* cr, int width, int height)
{
    cairo_surface_t* target = surface ? surface : cairo_get_target(cr);
    cairo_surface_flush(target);
    // Takes a new reference, so the caller destroys the result in the same way whether it is the
    // picture's own surface or a fresh one.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        return cairo_surface_reference(target);
    // A new ARGB32 surface starts fully transparent, so places the recording leaves unpainted keep
    // alpha 0.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* paint = cairo_create(image);
    cairo_set_source_surface(paint, target, 0, 0);
    cairo_paint(paint);
    cairo_destroy(paint);
    return image;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is buffered, so there is nothing to flush. It is still passed, because for a null flush
// function libpng may install its default, which treats the io pointer as a FILE.
void FlushPng(png_structp) {}

// The ARGB32 image as PNG: RGB when every pixel is opaque, else RGBA with the colours taken out of
// their premultiplied form, as cairo's own writer chooses. The fastest deflate level with the
// "sub" row filter: a picture of the screen shrinks almost as far as with the default level, at a
// fraction of the time. False when libpng fails; `bytes` then holds nothing useful.
bool EncodePng(cairo_surface_t* image, std::string& bytes)
{
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // Null data also covers a surface that cairo failed to create. Other formats are refused
    // because the loops below read alpha from the top byte of each 32-bit word; PngBytes then
    // turns to cairo's writer.
    if (!data || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 || width <= 0 || height <= 0)
        return false;
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    const int channels = opaque ? 3 : 4;
    // One row's buffer, reused for all rows, and created before setjmp so that a jump does not
    // skip its destructor.
    std::vector<png_byte> line(static_cast<size_t>(width) * channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached with png null or with only info missing; libpng accepts either.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Only plain data lives from here on, so libpng's error jump leaves nothing undestroyed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendPng, FlushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        png_byte* out = line.data();
        for (int x = 0; x < width; ++x, out += channels) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Premultiplied channels are scaled back by 255 / a, with a / 2 added to round to
            // nearest: a = 128 and r = 64 give (16320 + 64) / 128 = 128. Alpha 0 carries no colour
            // and would divide by zero, so it gives 0.
            if (!opaque && a != 0xFF) {
                r = a ? (r * 255 + a / 2) / a : 0;
                g = a ? (g * 255 + a / 2) / a : 0;
                b = a ? (b * 255 + a / 2) / a : 0;
            }
            out[0] = static_cast<png_byte>(r);
            out[1] = static_cast<png_byte>(g);
            out[2] = static_cast<png_byte>(b);
            if (!opaque)
                out[3] = static_cast<png_byte>(a);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string PngBytes(const CCairoDC& picture)
{
    std::string bytes;
    if (!picture.Cairo() || picture.DeviceWidth() <= 0 || picture.DeviceHeight() <= 0)
        return bytes;
    cairo_surface_t* image =
        RasterOf(picture.Surface(), picture.Cairo(), picture.DeviceWidth(), picture.DeviceHeight());
    // The failed attempt may have appended part of a file, so the string is emptied before cairo's
    // own writer starts over, and again if that fails too.
    if (!EncodePng(image, bytes)) {
        bytes.clear();
        if (cairo_surface_write_to_png_stream(image, AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
            bytes.clear();
    }
    cairo_surface_destroy(image);
    return bytes;
}

std::string SvgBytes(const CCairoDC& picture)
{
    std::string bytes;
    if (!picture.Cairo() || picture.DeviceWidth() <= 0 || picture.DeviceHeight() <= 0)
        return bytes;
    // A recording is replayed into the SVG as drawing operations and so stays scalable, while an
    // image surface ends up as an embedded bitmap.
    cairo_surface_t* source = picture.Surface() ? picture.Surface() : cairo_get_target(picture.Cairo());
    cairo_surface_flush(source);
    cairo_surface_t* svg = cairo_svg_surface_create_for_stream(AppendBytes, &bytes, picture.DeviceWidth(),
                                                               picture.DeviceHeight());
    cairo_t* paint = cairo_create(svg);
    cairo_set_source_surface(paint, source, 0, 0);
    cairo_paint(paint);
    cairo_destroy(paint);
    // Finishing makes cairo write out the rest of the document, so the status and the bytes count
    // only after it; a failed write shows up in that status.
    cairo_surface_finish(svg);
    const bool ok = cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(svg);
    if (!ok)
        bytes.clear();
    return bytes;
}

std::optional<ImageFileFormat> ImageFileFormatOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "out.v2/plot" has no extension. Both
    // slash kinds count as separators.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::nullopt;
    std::string extension = path.substr(dot);
    // Going through unsigned char matters, as std::tolower is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png")
        return ImageFileFormat::Png;
    if (extension == ".jpg" || extension == ".jpeg")
        return ImageFileFormat::Jpeg;
    if (extension == ".bmp")
        return ImageFileFormat::Bmp;
    if (extension == ".gif")
        return ImageFileFormat::Gif;
    return std::nullopt;
}

std::string ImageFileBytes(const CCairoDC& image, ImageFileFormat format)
{
    // Stricter than PngBytes called directly: a picture without its own surface gives nothing
    // here, even for PNG.
    if (image.DeviceWidth() <= 0 || image.DeviceHeight() <= 0 || !image.Surface())
        return {};
    switch (format) {
    case ImageFileFormat::Png:
        return PngBytes(image);
    case ImageFileFormat::Jpeg:
        return JpegBytes(image);
    case ImageFileFormat::Bmp:
        return BmpBytes(image);
    case ImageFileFormat::Gif:
        return GifBytes(image);
    }
    // Reached only by a format value outside the enumerators handled above.
    return {};
}
