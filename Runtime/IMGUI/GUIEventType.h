#pragma once
// The values an InputEvent's type takes while the GUI handles it.

enum GUIEventType
{
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseDrag = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kScrollWheel = 6,
    kRepaint = 7,
    kLayout = 8,
    kDragUpdated = 9, // pointer events scripts may raise; filtered like mouse down and up
    kDragPerform = 10,
    kIgnore = 11, // controls ignore the event
    kUsed = 12    // a control has used the event
};
