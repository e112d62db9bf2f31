/*
 * Holds the class registration macro for Motion, whose methods are all inline.
 */
#include "Runtime/Animation/Motion.h"

IMPLEMENT_CLASS(Motion)
