/*
 * Registers the abstract AudioBehaviour class with the engine's class system.
 */
#include "Runtime/Audio/AudioBehaviour.h"

IMPLEMENT_CLASS(AudioBehaviour)
