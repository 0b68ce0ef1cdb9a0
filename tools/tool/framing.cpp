// framing: the world's share of the picture in every scene window, on the show's own frames.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "arguments.h"
#include "commands.h"
#include "destination.h"
#include "framing.h"
#include "music/music.h"
#include "platform/platform.h"
#include "progress.h"
#include "show/show.h"
#include "showrun.h"
#include "world/world.h"

namespace {

const int fps = 60;
const int sampleEvery = 15;  // frames: a sample every 0.25 s
const int width = 1024, height = 768;

struct measure {
    std::vector<windowframing> windows = std::vector<windowframing>(framingWindows().size());
    int window = -1;  // the camera window of the frame being drawn, for the look-at observer
    bool checking = false;
    std::string folder;  // --frames: the measured frames go here
    bool perFrame = false;
    bool failed = false;  // a frame could not be written
    progress bar;
    // The frame being drawn: whether it is sampled, and the position at its virtual time.
    bool sampled = false;
    int order = -1, row = -1;
    std::vector<uint8_t> shown, bare, whole;  // read-backs, kept from frame to frame
    std::vector<float> depth;
};

// Every look-at of a camera window's frame: where the eye really is, and where it looks.
void checkView(point3 eye, point3 target, const viewmatrix& view, void* user) {
    auto* m = static_cast<measure*>(user);
    if (!m->checking || m->window < 0) return;
    const framingwindow& w = framingWindows()[size_t(m->window)];
    if (w.kind != cameraWindow) return;
    windowframing& f = m->windows[size_t(m->window)];
    f.views++;
    if (prismHolding(sceneWorlds[w.worldIndex], eyeOf(view), eyeMargin) >= 0) f.eyeInside++;
    f.steepest = std::min(f.steepest, angleToUp(eye, target));
}

// The eye depth of the nearest solid surface in the picture area, from the depth buffer the
// frame left (its solid pass); -1 when the area holds none.
double nearestSurface(std::vector<float>& depth) {
    depth.resize(size_t(pictureWidth) * pictureHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(pictureLeft, height - 1 - pictureBottom, pictureWidth, pictureHeight, GL_DEPTH_COMPONENT,
                 GL_FLOAT, depth.data());
    float least = 1;
    for (float d : depth) least = std::min(least, d);
    if (least >= 1) return -1;
    // The projection's near 0.01 and far 100: window depth back to the distance along the view.
    const double nearZ = 0.0099999998, farZ = 100;
    double ndc = 2.0 * least - 1;
    return 2 * farZ * nearZ / (farZ + nearZ - ndc * (farZ - nearZ));
}

// The picture area of the frame drawn, RGBA.
void readPicture(std::vector<uint8_t>& rgba) {
    rgba.resize(size_t(pictureWidth) * pictureHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(pictureLeft, height - 1 - pictureBottom, pictureWidth, pictureHeight, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
}

// The whole frame drawn, RGBA, bottom row first.
void readFrame(std::vector<uint8_t>& rgba) {
    rgba.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The same frame once more with every scene world emptied: what the picture is without them.
void drawWithoutWorlds() {
    int counts[sceneWorldCount];
    for (int i = 0; i < sceneWorldCount; i++)
        counts[i] = sceneWorlds[i].bodyCount, sceneWorlds[i].bodyCount = 0;
    directFrame();
    for (int i = 0; i < sceneWorldCount; i++) sceneWorlds[i].bodyCount = counts[i];
}

const char* kindName(framingkind k) {
    return k == previewWindow ? "preview" : k == spinWindow ? "spin" : "camera";
}

void printTable(const measure& m) {
    std::printf("%-22s %6s  %7s %7s  %-19s  %-9s %7s  %s\n", "window", "frames", "median", "lowest", "target",
                "eye", "nearest", "verdict");
    int missed = 0;
    for (size_t i = 0; i < framingWindows().size(); i++) {
        const framingwindow& w = framingWindows()[i];
        const windowframing& f = m.windows[i];
        framingtarget t = targetOf(w.kind);
        char target[32], eye[32], nearest[16];
        if (t.lowest > 0)
            std::snprintf(target, sizeof target, "%s %2.0f %% / %2.0f %%", kindName(w.kind), t.median * 100,
                          t.lowest * 100);
        else
            std::snprintf(target, sizeof target, "%s %2.0f %%", kindName(w.kind), t.median * 100);
        if (w.kind != cameraWindow)
            std::snprintf(eye, sizeof eye, "-");
        else if (f.views == 0)
            std::snprintf(eye, sizeof eye, "unseen");
        else if (f.eyeInside)
            std::snprintf(eye, sizeof eye, "in body");
        else if (f.steepest < leastAngleToUp)
            std::snprintf(eye, sizeof eye, "along up");
        else
            std::snprintf(eye, sizeof eye, "clear");
        if (f.nearest < 0)
            std::snprintf(nearest, sizeof nearest, "-");
        else
            std::snprintf(nearest, sizeof nearest, "%.3f", f.nearest);
        bool meets = meetsTargets(w, f);
        missed += !meets;
        std::printf("%-22s %6zu  %5.1f %% %5.1f %%  %-19s  %-9s %7s  %s\n", w.label.c_str(), f.shares.size(),
                    medianOf(f.shares) * 100, lowestOf(f.shares) * 100, target, eye, nearest,
                    meets ? "meets" : "MISSES");
    }
    if (missed)
        std::printf("%d of %zu windows miss their targets\n", missed, framingWindows().size());
    else
        std::printf("every window meets its targets\n");
}

// Before a frame is drawn: the window playing at its virtual time (which the frame's own questions
// get too) for the look-at observer, and a one-pixel scissor on the frames between the samples.
bool startFrame(int frame, void* user) {
    auto* m = static_cast<measure*>(user);
    if (m->failed) return false;
    // Frames between the samples only carry the show's state on: their pixels are never read, so a
    // one-pixel scissor saves the rasteriser's work. The show sets no scissor of its own.
    m->sampled = frame % sampleEvery == 0;
    if (!m->sampled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }
    m->order = musicOrder();
    m->row = musicRow();
    m->window = windowPlayingAt(m->order, m->row);
    m->checking = true;
    return true;
}

// A sampled frame of a measured window: its share of the picture, its nearest surface, and the
// frame itself written for --frames.
void measureFrame(int frame, void* user) {
    auto* m = static_cast<measure*>(user);
    m->checking = false;
    glDisable(GL_SCISSOR_TEST);
    int measured = measuredWindowAt(m->order, m->row);
    if (!m->sampled || measured < 0) return;
    windowframing& f = m->windows[size_t(measured)];
    const framingwindow& w = framingWindows()[size_t(measured)];
    if (!m->folder.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", frame);
        readFrame(m->whole);
        if (const char* why =
                writePicture((m->folder + name).c_str(), m->whole.data(), 4, width, height, true, 1)) {
            std::fprintf(stderr, "paperlantern-tool framing: cannot write %s%s (%s)\n", m->folder.c_str(),
                         name, why);
            m->failed = true;
            return;
        }
    }
    readPicture(m->shown);
    if (w.kind != previewWindow && !w.throughStrips) {
        double nearest = nearestSurface(m->depth);
        if (nearest >= 0 && (f.nearest < 0 || nearest < f.nearest)) f.nearest = nearest;
    }
    drawWithoutWorlds();
    readPicture(m->bare);
    double share = differingShare(m->shown.data(), m->bare.data(), size_t(pictureWidth) * pictureHeight);
    f.shares.push_back(share);
    if (m->perFrame)
        std::printf("%6d %8.3f %5d %3d  %-22s %6.1f%%\n", frame, double(frame) / fps, m->order, m->row,
                    w.label.c_str(), share * 100);
}

void showFramesDone(int frame, void* user) { showProgress(static_cast<measure*>(user)->bar, frame + 1); }

int run(int argc, char** argv) {
    const char *module = nullptr, *frames = nullptr;
    bool perFrame = false;
    const option options[] = {
        switchOption("--each", "also print one line per measured frame", perFrame),
        textOption("--frames", "DIR", "write each measured frame as DIR/NNNNNN.png (its frame number)",
                   frames),
        moduleOption(module),
    };
    int status = 0;
    if (!readArguments(framingCommand, options, argc, argv, status)) return status;
    std::string path = modulePath(module);
    const char* why = "";
    std::vector<rowstart> timeline = showTimeline(path.c_str(), &why, timelineCapSeconds);
    if (timeline.empty()) return refuseModule(framingCommand, module, path, why);
    destination folder;  // its folders made are removed again when nothing was written into them
    if (const char* why = frames ? makeOutputFolder(folder, frames) : nullptr) {
        std::fprintf(stderr, "paperlantern-tool framing: cannot make the folder %s (%s)\n", frames, why);
        return 1;
    }

    measure m;
    m.perFrame = perFrame;
    if (frames) m.folder = frames;
    startProgress(m.bar, showFrames(timeline, fps), fps);
    observeLookAt(checkView, &m);
    if (int status = beginRun(framingCommand, module, path, fps)) {
        observeLookAt(nullptr, nullptr);
        return status;
    }
    if (perFrame)
        std::printf("%6s %8s %5s %3s  %-22s %7s\n", "frame", "seconds", "order", "row", "window", "share");
    framehooks hooks;
    hooks.before = startFrame;
    hooks.shown = measureFrame;
    hooks.presented = showFramesDone;
    hooks.user = &m;
    runFrames(hooks);
    m.checking = false;  // the frame that heard the end
    glDisable(GL_SCISSOR_TEST);
    endRun();
    endProgress(m.bar);
    observeLookAt(nullptr, nullptr);
    if (m.failed) return 1;
    if (frames) completeOutput(folder);
    printTable(m);
    return 0;
}

}  // namespace

const command framingCommand = {
    "framing",
    "how much of the picture the world fills, window by window",
    "usage: paperlantern-tool framing [--each] [--frames DIR] [--module PATH]\n",
    "Runs the whole show deterministically at 60 frames a second and measures every fifteenth\n"
    "frame (one each 0.25 s): the share of the picture between the frame bands (rows 104-663,\n"
    "columns 8-1015) that the scene's world fills. Each measured frame is drawn a second time with\n"
    "the scene worlds emptied; the pixels that differ are the world's, so the clear grey, the grid\n"
    "layer, effects over the grey and the frame world do not count, and pixels black in both (an\n"
    "opaque effect over the picture) are left out of the count. Frames within two rows of a\n"
    "window's edges (where the wipes run) and rows 26-31 of orders 8 and 9 are left out.\n"
    "\n"
    "Prints per window the frames measured, their median and lowest share, the target (camera\n"
    "windows: median 50 %, every frame 20 %; spins, orders 8, 9 and 13: 30 % and 8 %; title\n"
    "previews: median 10 %), the eye check of camera windows (on every frame: the eye the viewer\n"
    "looks from, the scene's own turns and pushes included, is outside every body, and no look runs\n"
    "within 5 degrees of the up axis), the nearest world surface seen (eye depth in GL units) and\n"
    "whether the window meets its targets. A progress bar runs on standard error when it is a terminal.\n",
    nullptr,
    run};
