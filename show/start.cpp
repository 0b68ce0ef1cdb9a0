// The show's one life cycle: startShow fills the state of state/state.h, endShow gives all of it back.
#include <GL/gl.h>
#include <GL/glu.h>

#include "effects/effects.h"
#include "music/music.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "show/show.h"
#include "world/content.h"
#include "world/world.h"

// The show's tracks: one struct, reset as a whole by endShow.
namespace {

struct showtracks {
    keyframedfloat backgroundTrack;
    keyframedfloat titleFadeTrack;
    keyframedfloat titleScrollTrack;
};
showtracks tracks;

}  // namespace

keyframedfloat& backgroundTrack = tracks.backgroundTrack;
keyframedfloat& titleFadeTrack = tracks.titleFadeTrack;
keyframedfloat& titleScrollTrack = tracks.titleScrollTrack;

static void load(world& w, const builtinWorld& content, const float* positions) {
    loadWorld(w, content.blob, content.scales, content.palette, positions);
}

// The state of the show's start: the GL state every scene relies on, the worlds, the effects'
// window, the flags, the background key; the feedback texture apart (setUpFeedback).
static void setUpShow() {
    renderScale = drawableScale();  // the drawable is (1024 s) × (768 s): the show's numbers times s
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    // 90° vertical field of view, 4:3, near 0.01: single-precision values widened to double.
    gluPerspective(90.0, double(1.3333334f), double(0.0099999998f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glLineWidth(5 * renderScale);  // 5 picture pixels

    load(overlayWorld, overlayContent, overlayContent.positions);
    overlayWorld.markersVisible = 0;
    load(glyphWorld, glyphContent, sceneContent[4].positions);  // the glyphs share scene 4's positions
    for (int i = 0; i < sceneWorldCount; i++)
        load(sceneWorlds[i], sceneContent[i], sceneContent[i].positions);

    showEffects.previewStart = 0.0f;
    showEffects.previewEnd = 5.0f;
    onceFlags.fill(0);
    addKey(backgroundTrack, 0.7f, 0.0f);
}

// The texture the feedback scene copies its frame into: 4 MB zeroed and handed to the GL, some 8 ms
// that the title's first picture, which draws no texture, does not wait for.
static void setUpFeedback() { feedbackTexture = texturename(createFeedbackTexture()); }

static void (*firstPicture)() = nullptr;
void setFirstPicture(void (*show)()) { firstPicture = show; }

static void releaseShow();

// The feedback scene's copy of the frame into its texture, made once at full size: the first such
// copy sets the GL's copy path up for this drawable (the warm-up's copies came from its small one).
// Every frame that shows the strips copies the frame in first, so what is copied now is never seen.
static void copyIntoFeedbackAhead() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    readyForCopy();
    glBindTexture(GL_TEXTURE_2D, feedbackTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, scaledPixels(1024), scaledPixels(640));
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

const char* startShow(const char* modulePath) {
    setUpShow();
    // The music made ready first, held over the warm-up: one that cannot start is known before
    // anything is shown.
    bool warm = warmUpWanted();
    if (!warm) setUpFeedback();
    holdMusic(warm);
    setMusicGiveUp(endRequested);  // a device slow to open does not hold up an end signal or a close
    if (const char* why = startMusic(modulePath, exactClockMs)) {
        holdMusic(0);
        endShow();
        return why;
    }
    if (warm) {
        // The show's first frame, the title as it stands until the music is heard, is up while the
        // warm-up runs: the viewer sees the show at once, not a black window.
        if (firstPicture) {
            directFrame();
            firstPicture();
        }
        setUpFeedback();
        rehearseShow();
        releaseShow();  // everything the rehearsal changed goes back, but the music
        setUpShow();
        setUpFeedback();
        for (int i = 0; i < 5; i++) prepareLists(sceneWorlds[i]);
        prepareGlyphs(glyphWorld);
        copyIntoFeedbackAhead();
        holdMusic(0);  // and the music starts
    }
    musicStartMs = float(clockMs());
    return nullptr;
}

// What the show's frames set, back to the values of a fresh GL context.
static void resetGlState() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, drawableWidth(), drawableHeight());
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_DONT_CARE);
    for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_LINE_SMOOTH, GL_TEXTURE_2D})
        glDisable(capability);
    glDepthFunc(GL_LESS);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glBlendFunc(GL_ONE, GL_ZERO);
    glLineWidth(1);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// What the show made in GL given back: the worlds' and the ring's display lists, the feedback
// texture. The context must be current.
static void releaseGl() {
    for (world& w : sceneWorlds) releaseLists(w);
    releaseLists(glyphWorld);
    releaseLists(overlayWorld);
    releaseLists(effectCircle);
    releaseTexture(feedbackTexture);
}

void endShow() {
    stopMusic();
    releaseShow();
}

// endShow but for the music.
static void releaseShow() {
    forgetPresented();
    releaseGl();
    resetGlState();
    // Every object and value back to its start, one struct per owner.
    resetWorlds();
    resetEffects();
    tracks = showtracks();
    resetValues();
}
