#pragma once
// Test support: an input manager in the manager context and a real (offscreen) window whose procedure
// hands its messages to raw input (and the GUI events), with raw input created and active, and the
// queue's messages dispatched as the message loop dispatches them.

#include "Platform/Window/Window.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cstdlib>

// The window procedure of the tests: raw input, then the GUI events, then the system's answer.
inline intptr_t RawInputAndGuiProcedure(WindowHandle window, UInt32 message, uintptr_t wParam,
                                        intptr_t lParam)
{
    bool handled = false;
    HandleRawInputWindowMessage(window, message, wParam, lParam, handled);
    DispatchGuiWindowMessage(message, wParam, lParam);
    return handled ? 0 : DefaultWindowProcedure(window, message, wParam, lParam);
}

struct InputTestWindow
{
    explicit InputTestWindow(WindowProcedure procedure = RawInputAndGuiProcedure, int width = 640,
                             int height = 480)
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        InitializeObjectModelForTests();
        inputManager = Object::Produce(ClassID(InputManager));
        SetManagerPtrInContext(ManagerContext::kInputManager, inputManager);
        RegisterPlatformWindowClass("InputTestWindow", procedure, 0);
        window = CreatePlatformWindow("InputTestWindow", "", 0, width, height, nullptr);
        ShowPlatformWindow(window, true);
        CreateRawInput(window);
        ActivateRawInput();
    }
    ~InputTestWindow()
    {
        SetGuiEventQueue(nullptr);
        DestroyRawInput();
        ShutdownWindowLayer();
        UnregisterPlatformWindowClass("InputTestWindow");
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DeleteObjectInternal(inputManager);
    }
    InputTestWindow(const InputTestWindow&) = delete;
    InputTestWindow& operator=(const InputTestWindow&) = delete;

    InputManager& Input() { return static_cast<InputManager&>(*inputManager); }
    void DispatchAll()
    {
        WindowMessage message;
        while (PeekWindowMessage(message, true))
            DispatchWindowMessage(message);
    }
    // The window's messages, then the frame's update, as the message loop runs them.
    void Frame(bool paused = false)
    {
        DispatchAll();
        UpdateRawInput(paused);
    }

    Object* inputManager = nullptr;
    WindowHandle window = nullptr;
};
