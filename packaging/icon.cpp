// paperlantern-icon: the application icon, cut from one of the show's own frames.
//
//   paperlantern-icon FRAME.png X Y SIDE SIZE OUT.png
//
// Takes the SIDE × SIDE square of FRAME.png whose top-left pixel is (X, Y) and averages it down to
// SIZE × SIZE: each icon pixel is the mean of the frame pixels under it, those it covers in part
// weighted by their covered area, so the lines of the frame stay smooth at any size. The corners
// are rounded (radius an eighth of the side) with an anti-aliased alpha edge, as desktop icons are.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
};

bool readFrame(const char* path, frame& f) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    f.width = int(image.width);
    f.height = int(image.height);
    f.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, f.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// How much of [a, a + 1) lies inside [lo, hi).
double overlap(double a, double lo, double hi) {
    return std::max(0.0, std::min(a + 1, hi) - std::max(a, lo));
}

// Coverage of the icon pixel (x, y) by the rounded square of the icon's size: 1 inside, 0 outside,
// the area share (4 × 4 samples) on the corner arcs.
double cornerCoverage(int x, int y, int size) {
    double radius = size / 8.0;
    int inside = 0;
    for (int sy = 0; sy < 4; sy++)
        for (int sx = 0; sx < 4; sx++) {
            double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
            double cx = std::clamp(px, radius, size - radius), cy = std::clamp(py, radius, size - radius);
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) inside++;
        }
    return inside / 16.0;
}

bool readNumber(const char* text, int low, int& value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < low || v > 65536) return false;
    value = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int x0, y0, side, size;
    if (argc != 7 || !readNumber(argv[2], 0, x0) || !readNumber(argv[3], 0, y0) ||
        !readNumber(argv[4], 1, side) || !readNumber(argv[5], 1, size)) {
        std::fprintf(stderr, "usage: paperlantern-icon FRAME.png X Y SIDE SIZE OUT.png\n");
        return 2;
    }
    frame f;
    if (!readFrame(argv[1], f)) {
        std::fprintf(stderr, "paperlantern-icon: cannot read the PNG %s\n", argv[1]);
        return 1;
    }
    if (x0 + side > f.width || y0 + side > f.height) {
        std::fprintf(stderr,
                     "paperlantern-icon: the square %d x %d at %d, %d lies outside the %d x %d frame\n", side,
                     side, x0, y0, f.width, f.height);
        return 1;
    }

    std::vector<unsigned char> rgba(size_t(size) * size * 4);
    double step = double(side) / size;  // frame pixels per icon pixel
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double sum[3] = {0, 0, 0}, weight = 0;
            double left = x * step, top = y * step;
            for (int fy = int(top); fy < int(std::ceil(top + step)) && fy < side; fy++)
                for (int fx = int(left); fx < int(std::ceil(left + step)) && fx < side; fx++) {
                    double w = overlap(fx, left, left + step) * overlap(fy, top, top + step);
                    const unsigned char* p = &f.rgb[(size_t(y0 + fy) * f.width + x0 + fx) * 3];
                    for (int c = 0; c < 3; c++) sum[c] += w * p[c];
                    weight += w;
                }
            unsigned char* out = &rgba[(size_t(y) * size + x) * 4];
            for (int c = 0; c < 3; c++) out[c] = (unsigned char)std::lround(sum[c] / weight);
            out[3] = (unsigned char)std::lround(255 * cornerCoverage(x, y, size));
        }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[6], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "paperlantern-icon: cannot write %s (%s)\n", argv[6], image.message);
        return 1;
    }
    return 0;
}
