// svg2bitmapa: renders the built-in images from their SVG sources into
// constant RGB565 image records (gfx/bitmap.h) at build time.
//
//   svg2bitmapa OUT.h OUT.cpp [--sheet SHEET.png [--zoom N]] IMAGE.svg...
//
// Each SVG is rendered at its own width and height (integer pixels, given
// on its root element); the image takes the file's base name, so
// images/touch_cross.svg becomes `touch_cross`. OUT.h declares every image
// as `extern const BITMAPA_IMAGE<W, H> name;`, OUT.cpp defines them.
// --sheet also writes a contact sheet of the converted pixels (what the
// unit shows; key pixels as a magenta checker) for looking the set over,
// enlarged N times with --zoom.
//
// Pixel rule (0xFFFF is the colour key of every image):
//   - alpha < 128 (more than half transparent): 0xFFFF, the key;
//   - alpha >= 128: the pixel composited onto black and made opaque. Cairo's
//     premultiplied channels are exactly that composite, so an anti-aliased
//     edge fades towards black, the ground that every keyed image here is
//     drawn on (dark faces, black screens);
//   - an opaque pixel whose RGB565 value would be 0xFFFF (pure white)
//     becomes 0xFFFE, so it is drawn and not taken for the key.
// Channels are rounded to the nearest 5/6/5-bit value.
//
//   svg2bitmapa gen/images.h gen/images.cpp artwork/images/*.svg
#include "gen_file.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An image as converted: its name, size and RGB565 pixels.
struct Image {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

constexpr uint16_t kKeyColour = 0xFFFF;
constexpr uint16_t kNearWhite = 0xFFFE;
constexpr unsigned kAlphaThreshold = 128;
// Largest image side accepted; the screen is 320 x 240.
constexpr int kMaxSide = 1024;

void Usage()
{
    std::fprintf(stderr,
                 "usage: svg2bitmapa OUT.h OUT.cpp [--sheet SHEET.png [--zoom N]] IMAGE.svg...\n"
                 "  svg2bitmapa build/generated/images.h build/generated/images.cpp artwork/images/*.svg\n");
}

std::string BaseName(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

bool IsIdentifier(const std::string &s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

uint16_t ToRgb565(unsigned r, unsigned g, unsigned b)
{
    unsigned r5 = (r * 31 + 127) / 255;
    unsigned g6 = (g * 63 + 127) / 255;
    unsigned b5 = (b * 31 + 127) / 255;
    return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// One ARGB32 (premultiplied, native-endian) pixel by the rule above.
uint16_t ConvertPixel(uint32_t argb)
{
    unsigned a = argb >> 24;
    if (a < kAlphaThreshold)
        return kKeyColour;
    uint16_t c = ToRgb565((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    return c == kKeyColour ? kNearWhite : c;
}

bool Render(const std::string &path, Image *out)
{
    GError *error = nullptr;
    RsvgHandle *handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        std::fprintf(stderr, "svg2bitmapa: %s: %s\n", path.c_str(), error ? error->message : "cannot load");
        if (error)
            g_error_free(error);
        return false;
    }
    bool ok = false;
    gdouble w = 0, h = 0;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    RsvgRectangle viewport;

    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w != std::floor(w) || h != std::floor(h) ||
        w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        std::fprintf(stderr, "svg2bitmapa: %s: width and height must be whole pixels in 1..%d\n", path.c_str(),
                     kMaxSide);
        goto out_handle;
    }
    out->name = BaseName(path);
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    if (!IsIdentifier(out->name)) {
        std::fprintf(stderr, "svg2bitmapa: %s: \"%s\" is not a C++ name\n", path.c_str(), out->name.c_str());
        goto out_handle;
    }

    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out->width, out->height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "svg2bitmapa: %s: cannot make a %dx%d surface\n", path.c_str(), out->width,
                     out->height);
        goto out_surface;
    }
    cr = cairo_create(surface);
    viewport = {0.0, 0.0, w, h};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        std::fprintf(stderr, "svg2bitmapa: %s: %s\n", path.c_str(), error ? error->message : "cannot render");
        if (error)
            g_error_free(error);
        goto out_cairo;
    }
    cairo_surface_flush(surface);
    {
        const unsigned char *data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        out->pixels.resize(static_cast<size_t>(out->width) * out->height);
        for (int y = 0; y < out->height; y++) {
            const uint32_t *row = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < out->width; x++)
                out->pixels[static_cast<size_t>(y) * out->width + x] = ConvertPixel(row[x]);
        }
    }
    ok = true;

out_cairo:
    cairo_destroy(cr);
out_surface:
    cairo_surface_destroy(surface);
out_handle:
    g_object_unref(handle);
    return ok;
}

std::string Header(const std::vector<Image> &images)
{
    std::string s =
        "// Generated by svg2bitmapa from artwork/images/*.svg; do not edit.\n"
        "#pragma once\n\n#include \"bitmap.h\"\n\n";
    for (const Image &im : images)
        s += "extern const BITMAPA_IMAGE<" + std::to_string(im.width) + ", " + std::to_string(im.height) + "> " +
             im.name + ";\n";
    return s;
}

std::string Source(const std::vector<Image> &images, const std::string &headerName)
{
    std::string s = "// Generated by svg2bitmapa from artwork/images/*.svg; do not edit.\n#include \"" + headerName +
                    "\"\n";
    char buf[16];
    for (const Image &im : images) {
        s += "\nconst BITMAPA_IMAGE<" + std::to_string(im.width) + ", " + std::to_string(im.height) + "> " + im.name +
             " = {\n    {0, {0, 0, 0}, " + std::to_string(im.width) + ", " + std::to_string(im.height) +
             "},\n    {";
        for (size_t i = 0; i < im.pixels.size(); i++) {
            if (i % 16 == 0)
                s += "\n        ";
            std::snprintf(buf, sizeof buf, "0x%04X,", im.pixels[i]);
            s += buf;
        }
        s += "\n    }};\n";
    }
    return s;
}

// Contact sheet: every image on a grey ground, in rows, with its name.
bool WriteSheet(const std::string &path, const std::vector<Image> &images, int zoom)
{
    const int kGap = 14, kLabel = 12 * zoom;
    int sheetWidth = 1000;
    for (const Image &im : images)
        sheetWidth = std::max(sheetWidth, std::max(im.width, 90) * zoom + 2 * kGap);
    std::vector<std::pair<int, int>> pos(images.size());
    int x = kGap, y = kGap, rowHeight = 0;
    for (size_t i = 0; i < images.size(); i++) {
        const Image &im = images[i];
        if (x + im.width * zoom + kGap > sheetWidth) {
            x = kGap;
            y += rowHeight + kLabel + kGap;
            rowHeight = 0;
        }
        pos[i] = {x, y};
        x += std::max(im.width, 90) * zoom + kGap;
        rowHeight = std::max(rowHeight, im.height * zoom);
    }
    int height = y + rowHeight + kLabel + kGap;

    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.38);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (size_t i = 0; i < images.size(); i++) {
        const Image &im = images[i];
        for (int r = 0; r < im.height * zoom; r++) {
            uint32_t *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(pos[i].second + r) * stride);
            for (int c = 0; c < im.width * zoom; c++) {
                uint16_t p = im.pixels[static_cast<size_t>(r / zoom) * im.width + c / zoom];
                uint32_t rgb;
                if (p == kKeyColour) {
                    rgb = ((r / 4 + c / 4) % 2) ? 0xFF00FF : 0x800080;
                } else {
                    unsigned r8 = ((p >> 11) & 0x1F) * 255 / 31;
                    unsigned g8 = ((p >> 5) & 0x3F) * 255 / 63;
                    unsigned b8 = (p & 0x1F) * 255 / 31;
                    rgb = (r8 << 16) | (g8 << 8) | b8;
                }
                row[pos[i].first + c] = rgb;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_font_size(cr, 10 * zoom);
    for (size_t i = 0; i < images.size(); i++) {
        std::string label = images[i].name + " " + std::to_string(images[i].width) + "x" +
                            std::to_string(images[i].height);
        cairo_move_to(cr, pos[i].first, pos[i].second + (images[i].height + 10) * zoom);
        cairo_show_text(cr, label.c_str());
    }
    cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "svg2bitmapa: %s: %s\n", path.c_str(), cairo_status_to_string(st));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        Usage();
        return 2;
    }
    std::string outH = argv[1], outCpp = argv[2], sheet;
    int zoom = 1;
    std::vector<std::string> inputs;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc)
            zoom = std::clamp(std::atoi(argv[++i]), 1, 8);
        else
            inputs.push_back(argv[i]);
    }
    if (inputs.empty()) {
        Usage();
        return 2;
    }

    std::vector<Image> images;
    for (const std::string &path : inputs) {
        Image im;
        if (!Render(path, &im))
            return 1;
        images.push_back(std::move(im));
    }
    std::sort(images.begin(), images.end(), [](const Image &a, const Image &b) { return a.name < b.name; });
    for (size_t i = 1; i < images.size(); i++) {
        if (images[i].name == images[i - 1].name) {
            std::fprintf(stderr, "svg2bitmapa: image \"%s\" given twice\n", images[i].name.c_str());
            return 1;
        }
    }

    std::string headerName = BaseName(outH) + ".h";
    if (!WriteGeneratedFile(outH, Header(images)) || !WriteGeneratedFile(outCpp, Source(images, headerName)))
        return 1;
    if (!sheet.empty() && !WriteSheet(sheet, images, zoom))
        return 1;
    return 0;
}
