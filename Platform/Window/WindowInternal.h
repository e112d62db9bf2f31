#pragma once
// What the files of the window layer share; not for its users.

#include "Platform/Window/Window.h"

#include <SDL2/SDL.h>

WindowHandle FindPlatformWindowBySDLID(Uint32 id);
// Null for a handle that names no window.
SDL_Window* GetPlatformSDLWindow(WindowHandle window);
bool IsWindowLayerStarted();
// Records a client size the layer itself gave the window (SDL2 reports it later, if at all).
void NotePlatformWindowClientSize(WindowHandle window, int width, int height);

// Turns one SDL2 keyboard, text or mouse event into window messages; false for any other event.
bool TranslateInputEvent(const SDL_Event& event);
// Brings the layer's record of held keys and buttons up to the message being taken from the queue
// (so that a key's state, as the system's, is that of the message being handled) and fills the held
// buttons and modifiers into mouse messages.
void NoteInputMessageTaken(WindowMessage& message);
// Joystick arrivals and removals (WindowJoystick.cpp); false for any other event.
bool TranslateJoystickEvent(const SDL_Event& event);
// Drops the layer's input state (held keys, buttons, composition); the layer shuts down.
void ResetInputState();
// Frees the cursors the layer owns (the arrow); the layer shuts down.
void ReleaseLayerCursors();
