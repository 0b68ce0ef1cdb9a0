// The render scale's sizes and the GL's limits.
#include "platform/scale.h"

#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif
#ifndef GL_MAX_SAMPLES
#define GL_MAX_SAMPLES 0x8D57
#endif

int scaledLength(int n, float s) { return int(std::lround(double(n) * double(s))); }

float fillingScale(int width, int height) {
    // 4:3 or wider: the height decides; narrower: the width.
    if (int64_t(width) * 3 >= int64_t(height) * 4) return float(height) / 768.0f;
    return float(width) / 1024.0f;
}

gllimits currentGlLimits() {
    gllimits l;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &l.texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    l.viewportWidth = viewport[0];
    l.viewportHeight = viewport[1];
    glGetIntegerv(GL_MAX_SAMPLES, &l.samples);
    while (glGetError() != GL_NO_ERROR) {}  // a GL without multisampling does not know the name
    return l;
}

float largestAllowedScale(float s, const gllimits& limits, const char** limitedBy) {
    *limitedBy = "";
    // Each limit caps one side: the texture and the viewport of the feedback scene are 1024 s
    // square, the drawable is 1024 s by 768 s.
    struct cap {
        int limit, side;
        const char* name;
    } caps[] = {
        {limits.texture, 1024, "GL's largest texture"},
        {limits.viewportWidth, 1024, "GL's widest viewport"},
        {limits.viewportHeight, 1024, "GL's highest viewport"},
        {limits.renderbuffer, 1024, "GL's largest renderbuffer"},
        {limits.surfaceWidth, 1024, "the widest surface"},
        {limits.surfaceHeight, 768, "the highest surface"},
    };
    float allowed = s;
    for (const cap& c : caps) {
        if (c.limit <= 0 || scaledLength(c.side, allowed) <= c.limit) continue;
        allowed = float(c.limit) / float(c.side);
        while (scaledLength(c.side, allowed) > c.limit) allowed = std::nextafter(allowed, 0.0f);
        *limitedBy = c.name;
    }
    return allowed;
}

bool softwareRenderer(const char* renderer) {
    if (!renderer) return false;
    std::string name = renderer;
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "basic render"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}
