#pragma once
// Hands the cameras their render loops: every camera then owns a RenderLoop and draws its visible
// renderers through DoRenderLoop on each render. Called once, when the classes are registered.

void InstallCameraRenderLoops();
