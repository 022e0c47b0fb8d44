// PNG write and read of screens, through libpng's simplified interface.
#include "host/layer/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

#include "host/layer/fb_standin.h"

void Rgb565ToRgb888(U16 pixel, U8 *pRgb)
{
    const U32 r = (pixel >> 11) & 0x1F;
    const U32 g = (pixel >> 5) & 0x3F;
    const U32 b = pixel & 0x1F;
    // A plain left shift would stop at 248 for red and blue and 252 for green. Copying the top
    // bits into the gap turns a full 31 into 248 | 7 = 255 while 0 stays 0, so the whole 8-bit
    // range is used.
    pRgb[0] = static_cast<U8>((r << 3) | (r >> 2));
    pRgb[1] = static_cast<U8>((g << 2) | (g >> 4));
    pRgb[2] = static_cast<U8>((b << 3) | (b >> 2));
}

BOOL PngEncodeRgb565(const U16 *pixels, U32 width, U32 height, std::vector<U8> *pPng, std::string *err)
{
    // The cast comes first so that the product is formed in size_t and not in 32 bits.
    std::vector<U8> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        Rgb565ToRgb888(pixels[i], &rgb[i * 3]);
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // room for the largest PNG these pixels can make: one pass
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    pPng->resize(size);
    // size goes in as the room available and comes back as the bytes written, which the resize
    // below trims to. A row stride of 0 tells libpng that the rows are packed without padding. On
    // failure the vector ends up empty.
    const BOOL ok = png_image_write_to_memory(&image, pPng->data(), &size, 0, rgb.data(), 0, nullptr) ? TRUE : FALSE;
    pPng->resize(ok ? size : 0);
    if (!ok && err)
        *err = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return ok;
}

BOOL PngWriteRgb565(const std::string &path, const U16 *pixels, U32 width, U32 height, std::string *err)
{
    std::vector<U8> png;
    if (!PngEncodeRgb565(pixels, width, height, &png, err))
        return FALSE;
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f != nullptr && fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only in fclose, so a full disk can show up here after
    // fwrite has reported success. The file is closed after a short write too.
    if (f != nullptr && fclose(f) != 0)
        ok = false;
    if (!ok) {
        if (err)
            *err = path + ": " + strerror(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL PngReadRgb(const std::string &path, std::vector<U8> *pRgb, U32 *pWidth, U32 *pHeight, std::string *err)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (err)
            *err = path + ": " + image.message;
        png_image_free(&image);
        return FALSE;
    }
    // The wanted format has to be set between the two read calls: PNG_IMAGE_SIZE computes the
    // buffer from it, and the finishing call converts the pixels to it.
    image.format = PNG_FORMAT_RGB;
    pRgb->assign(PNG_IMAGE_SIZE(image), 0);
    const png_color black = {0, 0, 0};
    // When this fails, *pRgb already has its new size, but *pWidth and *pHeight keep their old
    // values.
    if (!png_image_finish_read(&image, &black, pRgb->data(), 0, nullptr)) {
        if (err)
            *err = path + ": " + image.message;
        png_image_free(&image);
        return FALSE;
    }
    *pWidth = image.width;
    *pHeight = image.height;
    return TRUE;
}

BOOL PngWriteScreenshot(const std::string &root, const std::string &path, std::string *err)
{
    std::vector<U16> pixels;
    U32 w = 0, h = 0;
    if (!FbStandInReadShown(root, &pixels, &w, &h, err))
        return FALSE;
    return PngWriteRgb565(path, pixels.data(), w, h, err);
}
