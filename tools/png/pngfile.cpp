// PNG files of frames, sheets and golden pictures.
#include "tools/png/pngfile.h"

#include <cstdio>
#include <png.h>

// Moves 8-bit pictures between memory and PNG files. Writing goes through libpng's row interface,
// one RGB row at a time copied out of the caller's pixels, with errors coming back by longjmp; the
// path form opens the file and hands the stream to the stream form. Reading uses libpng's
// simplified interface, which converts the whole picture in one call. The file is closed even
// after a failed write, and a failing close counts as failure too, since buffered bytes may only
// reach the disk then.
bool writePng(const char* path, const uint8_t* pixels, int channels, int width, int height, bool bottomUp,
              int level) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = writePng(f, pixels, channels, width, height, bottomUp, level);
    return std::fclose(f) == 0 && ok;
}

bool writePng(FILE* f, const uint8_t* pixels, int channels, int width, int height, bool bottomUp, int level) {
    // Failures come back as false, for the caller's one line: libpng's own would print a second.
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, so that a jump out of a write skips no destructor and the buffer is
    // freed on return.
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;  // libpng reports a failed write by this jump
    else if (ok) {
        png_init_io(png, f);
        png_set_compression_level(png, level);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++) {
            // With bottomUp and height 3, y = 0 takes row 2 and y = 2 takes row 0. The size_t
            // comes first so that the whole product is computed in that width.
            const uint8_t* in = pixels + size_t(bottomUp ? height - 1 - y : y) * width * channels;
            for (int x = 0; x < width; x++)
                for (int k = 0; k < 3; k++) row[size_t(x) * 3 + k] = in[x * channels + k];
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return ok && std::fflush(f) == 0 && !std::ferror(f);
}

bool readPng(const char* path, std::vector<uint8_t>& pixels, int channels, int& width, int& height,
             bool bottomUp) {
    pixels.clear();
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // Any channels value but 4 reads as RGB.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    width = int(image.width);
    height = int(image.height);
    // The vector was cleared, so this fills it with zeros; with no background colour given below,
    // transparent parts read as RGB are laid over black.
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A negative row stride has libpng store the rows bottom first.
    int stride = int(PNG_IMAGE_ROW_STRIDE(image));
    // When this fails, width and height already hold the header's size, though pixels is emptied.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), bottomUp ? -stride : stride, nullptr)) {
        pixels.clear();
        return false;
    }
    return true;
}
