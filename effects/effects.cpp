// effects: the record list, its once-per-row trigger rule, the per-frame drawing and the
// looping window of the fixed backgrounds.
#include "effects/effects.h"
#include "primitives/circle.h"

#include <GL/gl.h>

const int expired = -1;  // type of a record whose end has passed; matches no trigger and draws nothing

// The show's effects: one struct, reset as a whole by endShow.
namespace {

struct showeffects {
    effects showEffects;
    circle effectCircle;
};
showeffects shared;

}  // namespace

effects& showEffects = shared.showEffects;
circle& effectCircle = shared.effectCircle;

void resetEffects() { shared = showeffects(); }

effects::effects()
    : lastIndex(-1),
      types(new int[effectCapacity]),
      orders(new int[effectCapacity]),
      rows(new int[effectCapacity]),
      startTimes(new float[effectCapacity]),
      endTimes(new float[effectCapacity]),
      previewStart(0),
      previewEnd(0) {}

void triggerEffect(effects& list, int type, float startTime, float duration, int order, int row) {
    // A cue is handed over on every frame of its row; its live record makes the later ones no-ops.
    for (int i = 0; i <= list.lastIndex; i++)
        if (list.rows[i] == row && list.orders[i] == order && list.types[i] == type) return;
    if (list.lastIndex + 1 >= effectCapacity) return;  // full: records are never reused
    list.lastIndex = list.lastIndex + 1;
    int i = list.lastIndex;
    list.orders[i] = order;
    list.rows[i] = row;
    list.types[i] = type;
    list.startTimes[i] = startTime;
    list.endTimes[i] = startTime + duration;
}

void drawActiveEffects(effects& list, float time) {
    glDisable(GL_CULL_FACE);
    glLoadIdentity();
    glTranslatef(0, 0, -1.21f);  // the effects' plane, 1.21 in front of the eye
    for (int i = 0; i <= list.lastIndex; i++) {
        if (list.types[i] == expired) continue;
        if (time > list.endTimes[i]) list.types[i] = expired;
        // An event expiring now is still handed over, as type -1, which draws nothing.
        glPushMatrix();
        renderEffect(list.types[i], time, list.startTimes[i], list.endTimes[i]);
        glPopMatrix();
    }
}

void drawEffects(effects& list, int kind, float time) {
    if (time > list.previewEnd) {
        list.previewStart = time;
        list.previewEnd = time + 1.0f;
    }
    renderEffect(kind, time, list.previewStart, list.previewEnd);
}
