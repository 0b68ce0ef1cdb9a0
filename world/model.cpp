// Construction of the world object model.
#include "world/world.h"

body::~body() {
    delete[] faces;
    delete[] vertices;
}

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

world::~world() {
    delete[] bodies;
    delete[] cameras;
}
