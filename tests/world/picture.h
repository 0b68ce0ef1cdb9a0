// Writes the current frame buffer to a PNG, top row first, for looking at by eye.
#pragma once

#include "platform/platform.h"

#include <GL/gl.h>
#include <cstdio>
#include <png.h>
#include <vector>

inline bool writePicture(const char* path) {
    std::vector<unsigned char> rgb(size_t(displayWidth) * displayHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb.data());  // no alpha: smooth lines leave coverage there
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, displayWidth, displayHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = displayHeight - 1; y >= 0; y--)  // GL's rows run bottom up
        png_write_row(png, rgb.data() + size_t(y) * displayWidth * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
