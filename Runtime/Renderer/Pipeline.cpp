#include "Runtime/Renderer/Pipeline.h"

IMPLEMENT_CLASS(Pipeline)
