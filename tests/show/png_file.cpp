/*
 * Converts between bottom-first RGBA frames and top-first PNG files, writing through libpng's row
 * interface and reading through its simplified one.
 */
#include "tests/show/png_file.h"

#include <algorithm>
#include <cstdio>
#include <png.h>

bool writeFramePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in the calls below also
    // lands in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> line(size_t(width) * 3);
    // Rows go out last first: at height 768 the file starts with memory row 767.
    for (int y = height - 1; y >= 0; y--) {
        const uint8_t* src = &rgba[size_t(y) * width * 4];
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++) line[size_t(x) * 3 + c] = src[x * 4 + c];
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a write that fails only now still returns false.
    return std::fclose(f) == 0;
}

bool readFramePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between begin and finish: begin fills in the file's own format, and PNG_IMAGE_SIZE below
    // counts four bytes a pixel from this one.
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    std::vector<uint8_t> topFirst(PNG_IMAGE_SIZE(image));
    // On failure rgba keeps its old contents, though width and height are already set.
    if (!png_image_finish_read(&image, nullptr, topFirst.data(), 0, nullptr)) return false;
    rgba.resize(topFirst.size());
    size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; y++)
        std::copy(&topFirst[size_t(height - 1 - y) * stride], &topFirst[size_t(height - y) * stride],
                  &rgba[size_t(y) * stride]);
    return true;
}
