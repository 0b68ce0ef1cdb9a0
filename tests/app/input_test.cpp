// Escape and the mouse buttons of the live platform, fed through SDL's event queue: a press counts
// at the next poll even when it was released before it, a held one counts at every poll, and a quit
// request (window close, SIGINT, SIGTERM) counts as Escape from then on.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

void push(Uint32 type, SDL_Keycode key = SDLK_ESCAPE, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e = {};
    e.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.sym = key;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) e.button.button = button;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class input : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
};

TEST_F(input, escapeTapsAndHolds) {
    push(SDL_KEYDOWN);
    push(SDL_KEYUP);
    EXPECT_EQ(keyDown(escapeKey), 1);  // a tap between two polls still counts
    EXPECT_EQ(keyDown(escapeKey), 0);  // once
    push(SDL_KEYDOWN);
    EXPECT_EQ(keyDown(escapeKey), 1);
    EXPECT_EQ(keyDown(escapeKey), 1);  // held
    push(SDL_KEYUP);
    EXPECT_EQ(keyDown(escapeKey), 0);
    push(SDL_KEYDOWN, SDLK_SPACE);
    push(SDL_KEYDOWN, SDLK_q);
    EXPECT_EQ(keyDown(escapeKey), 0);  // other keys are not Escape
    push(SDL_KEYDOWN);
    EXPECT_EQ(keyDown(12), 0);         // and only Escape is asked for
    EXPECT_EQ(keyDown(escapeKey), 1);  // the press waits for the Escape poll
    push(SDL_KEYUP);
    EXPECT_EQ(keyDown(escapeKey), 0);
}

TEST_F(input, mouseButtonsTapAndHold) {
    push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT);
    push(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_RIGHT);
    EXPECT_NE(mouseButtonDown(), 0);  // any button, even a short click
    EXPECT_EQ(mouseButtonDown(), 0);
    push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT);
    push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_MIDDLE);
    push(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT);
    EXPECT_NE(mouseButtonDown(), 0);
    EXPECT_NE(mouseButtonDown(), 0);  // the middle one is still held
    push(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_MIDDLE);
    EXPECT_EQ(mouseButtonDown(), 0);
}

// Last when the tests share a process: a quit request is never taken back.
TEST_F(input, aQuitRequestIsEscapeForGood) {
    EXPECT_EQ(keyDown(escapeKey), 0);
    push(SDL_QUIT);
    EXPECT_EQ(keyDown(escapeKey), 1);
    EXPECT_EQ(keyDown(escapeKey), 1);
}

}  // namespace
