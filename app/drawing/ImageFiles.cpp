#include "app/drawing/ImageFiles.h"

#include "app/drawing/CairoDC.h"

#include <cairo.h>
#include <gif_lib.h>
#include <jpeglib.h>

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

CRgbPixels ReadPixels(const CCairoDC& image)
{
    CRgbPixels out;
    cairo_surface_t* surface = image.Surface();
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return out;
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
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        std::transform(row, row + width, out.rgb.begin() + static_cast<ptrdiff_t>(y) * width,
                       [](uint32_t p) { return p & 0x00FFFFFFu; });
    }
    return out;
}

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
    const uint32_t pixelBytes = width * height * 4;
    std::string out;
    out.reserve(54 + pixelBytes);
    out += "BM";
    PutLittleEndian(out, 54 + pixelBytes, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, height, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 32, 2);
    PutLittleEndian(out, 0, 4); // BI_RGB
    PutLittleEndian(out, pixelBytes, 4);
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
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<CJpegError*>(info->err)->back, 1);
}

void JpegSilent(j_common_ptr, int) {}

// Only plain data lives between setjmp and the jumps back to it.
bool EncodeJpeg(const CRgbPixels& pixels, const unsigned char* rows, unsigned char** buffer,
                unsigned long* size)
{
    jpeg_compress_struct info{};
    CJpegError error{};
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
    jpeg_set_defaults(&info);
    // Lines and text of a drawing blur at lower settings.
    jpeg_set_quality(&info, 90, TRUE);
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(pixels.width) * 3;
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
    std::vector<unsigned char> rows(pixels.rgb.size() * 3);
    for (size_t n = 0; n < pixels.rgb.size(); ++n) {
        rows[3 * n] = static_cast<unsigned char>(pixels.rgb[n] >> 16);
        rows[3 * n + 1] = static_cast<unsigned char>(pixels.rgb[n] >> 8);
        rows[3 * n + 2] = static_cast<unsigned char>(pixels.rgb[n]);
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool encoded = EncodeJpeg(pixels, rows.data(), &buffer, &size);
    std::string out;
    if (encoded && buffer)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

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
        const auto [at, added] = exact.try_emplace(pixels.rgb[n], static_cast<GifByteType>(colours.size()));
        if (added) {
            if (colours.size() == 256)
                break;
            const uint32_t c = pixels.rgb[n];
            colours.push_back(GifColorType{static_cast<GifByteType>(c >> 16),
                                           static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)});
        }
        indices[n] = at->second;
        if (n + 1 == pixels.rgb.size())
            return true;
    }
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
    if (pixels.rgb.empty() || pixels.width > 0xFFFF || pixels.height > 0xFFFF ||
        !Palette(pixels, colours, indices))
        return {};
    // A colour table holds a power of two entries, at least 2.
    int tableSize = 2;
    while (tableSize < static_cast<int>(colours.size()))
        tableSize *= 2;
    colours.resize(static_cast<size_t>(tableSize), GifColorType{});
    std::string out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, WriteToString, &error);
    if (!file)
        return {};
    ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
    bool ok = map && EGifPutScreenDesc(file, pixels.width, pixels.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, pixels.width, pixels.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < pixels.height; ++y)
        ok =
            EGifPutLine(file, indices.data() + static_cast<size_t>(y) * pixels.width, pixels.width) == GIF_OK;
    if (map)
        GifFreeMapObject(map);
    ok = EGifCloseFile(file, &error) == GIF_OK && ok;
    return ok ? out : std::string();
}

} // namespace

std::optional<ImageFileFormat> ImageFileFormatOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::nullopt;
    std::string extension = path.substr(dot);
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
    if (image.DeviceWidth() <= 0 || image.DeviceHeight() <= 0 || !image.Surface())
        return {};
    switch (format) {
    case ImageFileFormat::Png:
        return image.PngBytes();
    case ImageFileFormat::Jpeg:
        return JpegBytes(image);
    case ImageFileFormat::Bmp:
        return BmpBytes(image);
    case ImageFileFormat::Gif:
        return GifBytes(image);
    }
    return {};
}
