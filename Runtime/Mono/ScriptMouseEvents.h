#pragma once
// Mouse messages to scene objects (OnMouseDown, OnMouseUp, OnMouseEnter, OnMouseExit, OnMouseOver,
// OnMouseDrag), sent once a frame by the engine assembly's SendMouseEvents; none reach the objects
// while the GUI used the mouse.
void SendScriptMouseEvents(bool mouseUsedByGUI);
