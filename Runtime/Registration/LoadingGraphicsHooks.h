#pragma once
// Hands level loading and the settings managers (Runtime/Misc/LoadingGraphicsHooks.h) the graphics
// calls they need: cullers, the device, renderers, levels of detail, the device's capabilities.
// Called when the classes are registered.

void InstallLoadingGraphicsHooks();
