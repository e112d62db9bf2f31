#pragma once
// Script audio filters: the hooks through which the audio area reaches a behaviour's OnAudioFilterRead.

// Installs them (class registration does, at start-up).
void InstallAudioFilterScripting();
