#pragma once
// Stand-ins for what GUI windows need of the script runtime: handles counted in a table (a pass must
// give each back) and window functions as native callbacks, for the GUI window and drawing tests.

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"

#include <functional>
#include <map>
#include <vector>

// A window function: what runs inside the window for each call.
struct WindowFunction
{
    std::function<void(GUIState&, const GUIWindow&)> body;
};

inline std::map<UInt32, void*>& Handles()
{
    static std::map<UInt32, void*> handles;
    return handles;
}

// The windows drawn, in order.
inline std::vector<int>& WindowCalls()
{
    static std::vector<int> calls;
    return calls;
}

// Window functions are WindowFunction records; repaints record the IDs of the windows they draw.
inline GUIWindowScriptCalls StandInCalls()
{
    GUIWindowScriptCalls calls;
    calls.takeHandle = [](void* object) -> UInt32 {
        static UInt32 next = 1;
        if (object == nullptr)
            return 0;
        Handles()[next] = object;
        return next++;
    };
    calls.releaseHandle = [](UInt32 handle) { Handles().erase(handle); };
    calls.styleOfHandle = [](UInt32 handle) -> GUIStyle* {
        auto found = Handles().find(handle);
        return found != Handles().end() ? static_cast<GUIStyle*>(found->second) : nullptr;
    };
    calls.callWindowFunction = [](const GUIWindow& window) {
        if (GetGUIState().GetEvent().type == kRepaint)
            WindowCalls().push_back(window.m_ID);
        auto* function = static_cast<WindowFunction*>(Handles().at(window.m_Function));
        if (function->body)
            function->body(GetGUIState(), window);
    };
    return calls;
}
