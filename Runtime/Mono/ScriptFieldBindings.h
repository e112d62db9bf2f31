#pragma once
// The bindings through which the engine assembly's AnimationCurve, Gradient, RectOffset and GUIStyle
// create and free the native record behind them (the wrapper's first field points at it).

// Registers the Init and Cleanup bindings of the four classes.
void RegisterScriptFieldInternalCalls();
