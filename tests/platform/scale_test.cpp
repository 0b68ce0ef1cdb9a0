// The render scale's arithmetic: the scale that fills a screen, what the GL's limits allow, and
// which renderers are software ones.
#include "platform/scale.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(drawableScale, theFillingScaleFillsTheHeightOrTheWidthOfANarrowScreen) {
    struct screen {
        int width, height;
        float scale;
    };
    // The expected scale is the smaller of width / 1024 and height / 768. For 1920 x 1080 these
    // are 1.875 and 1.40625, so the height decides; for 1280 x 1024 they are 1.25 and 1.333, so
    // the width does.
    const screen screens[] = {
        {1024, 768, 1.0f},     {1920, 1080, 1.40625f}, {2560, 1440, 1.875f},
        {3840, 2160, 2.8125f}, {1280, 1024, 1.25f},  // narrower than 4:3: the width decides
        {800, 600, 0.78125f},  // smaller than the picture: drawn smaller, not scaled down
        {1366, 768, 1.0f},
    };
    for (const screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        float scale = fillingScale(s.width, s.height);
        // Exact comparison works because each scale in the table is a binary fraction that a float
        // holds without rounding, such as 45/32 for 1.40625.
        EXPECT_EQ(scale, s.scale);
        EXPECT_LE(scaledLength(1024, scale), s.width);
        EXPECT_LE(scaledLength(768, scale), s.height);
    }
    EXPECT_EQ(scaledLength(1024, 1.40625f), 1440);
    EXPECT_EQ(scaledLength(768, 1.40625f), 1080);
    EXPECT_EQ(scaledLength(1024, 1.3f), 1331);  // to the nearest pixel
}

TEST(drawableScale, aScalePastALimitComesDownToTheLargestThatFits) {
    struct limitCase {
        const char* name;
        gllimits limits;
        float asked, allowed;
        const char* limitedBy;
    };
    // The surface's width and height stay at their defaults here, which must not limit anything:
    // the first case expects its scale back unchanged.
    gllimits roomy;
    roomy.texture = roomy.viewportWidth = roomy.viewportHeight = roomy.renderbuffer = 16384;
    gllimits smallTexture = roomy, smallSurface = roomy, smallRenderbuffer = roomy, lowViewport = roomy;
    smallTexture.texture = 2048;
    smallSurface.surfaceWidth = smallSurface.surfaceHeight = 4096;
    smallRenderbuffer.renderbuffer = 3000;
    lowViewport.viewportHeight = 2000;  // the feedback scene's square viewport is 1024 s high
    // Each lowered limit is divided by the 1024 it has to hold: 2048 gives 2.0, 3000 gives
    // 2.9296875 and the 2000-high viewport 1.953125. The 4096 square surface allows 4.0 by its
    // width, though 768 high would allow 5.33.
    const limitCase cases[] = {
        {"room enough", roomy, 2.8125f, 2.8125f, ""},
        {"a 2048 texture", smallTexture, 2.8125f, 2.0f, "GL's largest texture"},
        {"a 4096 pbuffer", smallSurface, 16.0f, 4.0f, "the widest surface"},
        {"a 3000 renderbuffer", smallRenderbuffer, 3.75f, 2.9296875f, "GL's largest renderbuffer"},
        {"a 2000-high viewport", lowViewport, 2.8125f, 1.953125f, "GL's highest viewport"},
        {"unknown limits", gllimits(), 5.0f, 5.0f, ""},
    };
    for (const limitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as null so that the check below proves the function sets it, to an empty string
        // when nothing limits the scale.
        const char* limitedBy = nullptr;
        float allowed = largestAllowedScale(c.asked, c.limits, &limitedBy);
        EXPECT_EQ(allowed, c.allowed);
        EXPECT_STREQ(limitedBy, c.limitedBy);
        // Default limits stand for unknown ones, and there is then no texture size to compare
        // with.
        if (c.limits.texture > 0) {
            EXPECT_LE(scaledLength(1024, allowed), c.limits.texture);
        }
    }
}

TEST(drawableScale, softwareRenderersAreToldByTheirNames) {
    EXPECT_TRUE(softwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(softwareRenderer("softpipe"));
    EXPECT_TRUE(softwareRenderer("Software Rasterizer"));
    EXPECT_TRUE(softwareRenderer("SwiftShader Device (Subzero)"));
    // This hardware driver's name contains LLVM just as llvmpipe's does, so those letters alone
    // must not decide.
    EXPECT_FALSE(softwareRenderer("AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"));
    EXPECT_FALSE(softwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(softwareRenderer("NVIDIA GeForce RTX 3080/PCIe/SSE2"));
    // A missing name counts as hardware and must not be read as a string.
    EXPECT_FALSE(softwareRenderer(nullptr));
}

}  // namespace
