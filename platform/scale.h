// The render scale: the show's 1024 × 768 picture drawn at (1024 s) × (768 s) pixels. How big a
// drawable a display calls for and what the GL allows, shared by the platform backends and the tool.
#pragma once

// The picture's sides at scale s: n × s to the nearest whole pixel (state's scaledPixels agrees).
int scaledLength(int n, float s);
// The scale whose 4:3 picture fills a width × height area: its height, or its width where the area
// is narrower than 4:3.
float fillingScale(int width, int height);

// What the current GL context allows a drawable and the square feedback texture.
struct gllimits {
    int texture = 0;        // GL_MAX_TEXTURE_SIZE
    int viewportWidth = 0;  // GL_MAX_VIEWPORT_DIMS
    int viewportHeight = 0;
    int renderbuffer = 0;  // GL_MAX_RENDERBUFFER_SIZE, or 0 where the drawable is no renderbuffer
    int surfaceWidth = 0;  // the largest window-system surface, or 0 where there is none to ask
    int surfaceHeight = 0;
    int samples = 0;  // GL_MAX_SAMPLES: the most samples a multisampled drawable may have
};
gllimits currentGlLimits();
// The largest scale up to s whose drawable (1024 s wide, 768 s high) and texture (1024 s square)
// the limits allow. limitedBy names the limit it had to keep to ("" when s fits as it is).
float largestAllowedScale(float s, const gllimits& limits, const char** limitedBy);
// Whether a GL_RENDERER string names a software rasteriser (llvmpipe, softpipe, swrast, ...).
bool softwareRenderer(const char* renderer);

// From this scale on the show draws with 4 samples per pixel where the GL offers them; below it,
// and so at scale 1, never.
const float multisampleScale = 1.5f;
const int multisampleCount = 4;
