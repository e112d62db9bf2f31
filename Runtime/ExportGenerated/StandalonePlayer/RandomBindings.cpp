// Bindings of ZeltaEngine.Random: the one script random generator, replayable by seed.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Utilities/RandomFunctions.h"

#include <iterator>

namespace
{
// Reads the x word of the generator's present state, not a separate copy of the last seed. The
// cast makes words above 2147483647 appear negative.
int Random_Get_seed()
{
    return static_cast<int>(GetEngineRand().x);
}

// Restarts the shared sequence. Negative seeds are valid input: -1 becomes 4294967295.
void Random_Set_seed(int seed)
{
    GetEngineRand().SetSeed(static_cast<UInt32>(seed));
}

// Draws from the same generator as the other functions here, so an extra call anywhere shifts the
// results that follow a given seed.
float Random_CUSTOM_Range(float min, float max)
{
    return RandomRangeFloat(GetEngineRand(), min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RandomRangeInt(GetEngineRand(), min, max);
}

float Random_Get_value()
{
    return GetEngineRand().GetFloat();
}

Vector3f Random_Get_insideUnitSphere()
{
    return RandomPointInsideUnitSphere(GetEngineRand());
}

// Hands its result back through a pointer, unlike the sphere functions, which return by value.
void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output)
{
    *output = RandomPointInsideUnitCircle(GetEngineRand());
}

Vector3f Random_Get_onUnitSphere()
{
    return RandomPointOnUnitSphere(GetEngineRand());
}

Quaternionf Random_Get_rotation()
{
    return RandomRotation(GetEngineRand());
}

// Uses a different native routine from get_rotation, so swapping the two would change what a seed
// replays.
Quaternionf Random_Get_rotationUniform()
{
    return RandomRotationUniform(GetEngineRand());
}

const char* const kRandomBindingNames[] = {
    "ZeltaEngine.Random::get_seed",
    "ZeltaEngine.Random::set_seed",
    "ZeltaEngine.Random::Range",
    "ZeltaEngine.Random::RandomRangeInt",
    "ZeltaEngine.Random::get_value",
    "ZeltaEngine.Random::get_insideUnitSphere",
    "ZeltaEngine.Random::GetRandomUnitCircle",
    "ZeltaEngine.Random::get_onUnitSphere",
    "ZeltaEngine.Random::get_rotation",
    "ZeltaEngine.Random::get_rotationUniform",
    nullptr,
};

// Must keep the order of the names above.
const void* const kRandomBindingFunctions[] = {
    BINDING_FUNCTION(Random_Get_seed),
    BINDING_FUNCTION(Random_Set_seed),
    BINDING_FUNCTION(Random_CUSTOM_Range),
    BINDING_FUNCTION(Random_CUSTOM_RandomRangeInt),
    BINDING_FUNCTION(Random_Get_value),
    BINDING_FUNCTION(Random_Get_insideUnitSphere),
    BINDING_FUNCTION(Random_CUSTOM_GetRandomUnitCircle),
    BINDING_FUNCTION(Random_Get_onUnitSphere),
    BINDING_FUNCTION(Random_Get_rotation),
    BINDING_FUNCTION(Random_Get_rotationUniform),
    nullptr,
};
// Eleven entries on each side, counting the closing null.
static_assert(std::size(kRandomBindingNames) == std::size(kRandomBindingFunctions));
} // namespace

// Named differently from the Register functions of the neighbouring binding files, but it does the
// same job.
void Export_ZeltaEngineRandom()
{
    RegisterInternalCallTable(kRandomBindingNames, kRandomBindingFunctions);
}
