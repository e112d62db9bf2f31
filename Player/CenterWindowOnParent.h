#pragma once
// Centring a dialog over what it belongs to.

typedef struct _GtkWindow GtkWindow;

// Moves window so that it is centred on its transient parent, or on the primary monitor when it has
// none, and raises it. A window not shown yet is measured by the size it asks for.
void CenterWindowOnParent(GtkWindow* window);
