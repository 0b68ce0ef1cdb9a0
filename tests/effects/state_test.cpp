// The GL state each effect type leaves behind, from two different starting states.
#include "effects/effects.h"
#include "primitives/circle.h"
#include "tests/effects/plane.h"
#include "tests/support/casename.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The switches and values compared around one effect. readState fills each field and applyState
// sets each one, so a new field needs a line in both, plus a value in startA and startB.
struct glState {
    bool blend;
    GLint source;
    GLint destination;
    float colour[4];
    bool cull;
    bool depth;
    float lineWidth;
};

glState readState() {
    glState s;
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &s.source);
    glGetIntegerv(GL_BLEND_DST, &s.destination);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    s.cull = glIsEnabled(GL_CULL_FACE);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    return s;
}

void applyState(const glState& s) {
    if (s.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // The blend function is set even while blending is off: GL keeps it apart from the switch, and
    // readState reads it either way.
    glBlendFunc(s.source, s.destination);
    glColor4fv(s.colour);
    if (s.cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (s.depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glLineWidth(s.lineWidth);
}

// startA and startB differ in every field, with opposite switches. A switch forced off shows from
// the start that has it on, and one left as found has to follow both starts.
const glState startA = {true, GL_ONE, GL_ZERO, {0.1f, 0.2f, 0.3f, 0.4f}, true, false, 3.0f};
const glState startB = {false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {0.9f, 0.8f, 0.7f, 0.6f}, false,
                        true,  2.0f};

enum change { found, off, on };  // what a type does to a switch: leaves it, or sets it

struct stateCase {
    int type;
    change blend;
    // This function gives destination * (source + source alpha): grey 0.7 with alpha 0 darkens the
    // frame to 0.7 of itself, black with alpha 0.95 to 0.95, and white with alpha 0.2 brightens it
    // by 1.2 until it clamps.
    bool multiplyingFunction;  // blend function set to (GL_DST_COLOR, GL_SRC_ALPHA)
    bool colourSet;
    float colour[4];  // when colourSet
    change cull;
    change depth;
    // GL rejects a line width of 0, so 0 is free to mark a width left alone.
    float lineWidth;  // 0: as found
};

// GoogleTest prints the parameter of a failing case through this; without it the case would show
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const stateCase& c) { return out << "type " << c.type; }

// All at progress 0.5.
const stateCase stateCases[] = {
    {pieCover, off, true, true, {0.7f, 0.7f, 0.7f, 0.0f}, found, found, 0},
    {pieUncover, off, true, true, {0.7f, 0.7f, 0.7f, 0.0f}, found, found, 0},
    {ringUnwind, found, false, true, {0, 0, 0, 1}, found, found, 0},
    {ringBurst, off, true, true, {0.7f, 0.7f, 0.7f, 0.0f}, found, found, 0},
    {arcStack, off, true, true, {0.7f, 0.7f, 0.7f, 0.0f}, found, found, 0},
    {barTurn, found, false, true, {0, 0, 0, 1}, off, found, 0},
    {ringOrbit, off, true, true, {0.7f, 0.7f, 0.7f, 0.0f}, off, found, 0},
    {stripeFlash, off, true, true, {1, 1, 1, float(1 - std::sin(0.5) - 0.4)}, found, found, 0},
    {arcFlash, off, true, true, {1, 1, 1, 0.2f}, found, on, 0},
    {tileFlip, off, true, true, {1, 1, 1, float(std::sin(3.14) + 0.2)}, found, found, 0},
    {gridLines, off, true, true, {0, 0, 0, 0.7f}, found, found, 0.01f},
    {stripeShade, off, true, true, {0, 0, 0, 0.95f}, found, found, 0},
    {-1, found, false, false, {}, found, found, 0},
    {0, found, false, false, {}, found, found, 0},
    {20, found, false, false, {}, found, found, 0},
};

// With found the value before the effect must survive, so a depth test that was on stays on; off
// and on ignore it.
bool expected(change c, bool before) { return c == found ? before : c == on; }

class stateAfter : public ::testing::TestWithParam<stateCase> {};

TEST_P(stateAfter, typeLeavesItsOwnChangesAndNothingElse) {
    const stateCase& c = GetParam();
    for (const glState& start : {startA, startB}) {
        // The view comes before applyState because it sets blending, culling, the depth test and
        // the colour itself, and would overwrite the start. It also clears the frame for the pixel
        // count below.
        viewEffectPlane();
        // Reset on each pass, since arcFlash leaves 35 segments in this shared circle and the next
        // pass would otherwise inherit them.
        setSegments(effectCircle, 14);
        applyState(start);
        float before[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);

        renderEffect(c.type, 0.5f, 0.0f, 1.0f);
        glState s = readState();

        // The label tells the starts apart by their blend switch, which has to stay different
        // between them.
        const char* from = start.blend ? "from A" : "from B";
        EXPECT_EQ(s.blend, expected(c.blend, start.blend)) << from;
        EXPECT_EQ(s.source, c.multiplyingFunction ? GL_DST_COLOR : start.source) << from;
        EXPECT_EQ(s.destination, c.multiplyingFunction ? GL_SRC_ALPHA : start.destination) << from;
        const float* colour = c.colourSet ? c.colour : start.colour;
        for (int i = 0; i < 4; i++) EXPECT_NEAR(s.colour[i], colour[i], 1e-6f) << from << ", colour " << i;
        EXPECT_EQ(s.cull, expected(c.cull, start.cull)) << from;
        EXPECT_EQ(s.depth, expected(c.depth, start.depth)) << from;
        EXPECT_FLOAT_EQ(s.lineWidth, c.lineWidth != 0 ? c.lineWidth : start.lineWidth) << from;
        EXPECT_EQ(effectCircle.segments, c.type == arcFlash ? 35 : 14) << from;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << from;

        // The rows without a colour are the type numbers that draw nothing: here the matrix must
        // match exactly and no pixel may change. The other rows leave the matrix unchecked.
        if (!c.colourSet) {
            float after[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, after);
            for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], before[i]) << from << ", matrix " << i;
            EXPECT_EQ(pixelsChanged(), 0) << from;
        }
    }
}

// Test names allow only letters, digits and underscores, so type -1 goes through numberName. Names
// must also be unique: one row per type.
INSTANTIATE_TEST_SUITE_P(effects, stateAfter, ::testing::ValuesIn(stateCases),
                         [](const auto& info) { return "type" + numberName(info.param.type); });

TEST(effectsState, pieCoverAtProgressZeroStillSetsTheBlendAndLeavesItOff) {
    viewEffectPlane();
    setSegments(effectCircle, 14);
    applyState(startA);
    // The time equals the start, which makes the progress 0. startA has blending on with (GL_ONE,
    // GL_ZERO), so the values expected below can only come from the effect.
    renderEffect(pieCover, 2.0f, 2.0f, 2.3f);
    glState s = readState();
    EXPECT_FALSE(s.blend);
    EXPECT_EQ(s.source, GL_DST_COLOR);
    EXPECT_EQ(s.destination, GL_SRC_ALPHA);
    EXPECT_EQ(pixelsChanged(), 0);
}

}  // namespace
