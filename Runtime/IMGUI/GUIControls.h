#pragma once
// The controls drawn natively: a label (drawn in repaints only), a button and a toggle (the mouse goes
// down on them, they own it until it comes up, and a release inside is the click).

struct GUIContent;
struct Rectf;
class GUIState;
class GUIStyle;

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
// True for the release inside the button that pressed it.
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
// The value, inverted by a click.
bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content,
              GUIStyle& style);
