// Construction of the world object model, and the release of what its renderers built in GL.
#include "world/world.h"

world::world() {
    // revealTrack and marker are constructed by now; the rest in the model's fixed order
    scale = worldScale;
    setRadii(marker, 0.04f, 0.0f);  // a filled disc
    bodyStyle = 0;
    markersVisible = 1;
    addKey(revealTrack, 1.0f, 0.0f);  // every body shown
    outlinesVisible = 1;
    markerSpin = 0.0f;
}

void releaseLists(world& w) {
    for (int i = 0; i < w.bodyCount; i++) {
        releaseList(w.bodies[i].solidList);
        releaseList(w.bodies[i].outlineList);
        releaseList(w.bodies[i].spareOutline);
    }
    releaseLists(w.marker);
}
