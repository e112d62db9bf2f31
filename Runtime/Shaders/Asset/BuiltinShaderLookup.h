#pragma once
// The engine's own look-ups of its shaders by name (the render loops, blits, depth textures, the screen
// shadow blur, terrains). They all go through the data folder's script mapper; a name it lacks is said
// once per run, with what the game goes without, so a folder built without it shows why a feature is gone.

class Shader;

// The shader the script mapper holds under that name, else null. The first miss of each name logs
// "Shader 'NAME' is not in the data folder's script mapper: " followed by withoutIt, or, when the mapper
// lists it in a file that cannot give it, names that file (and whether it is missing); a null withoutIt
// says nothing (the caller has a stand-in, or goes without the shader silently). A shader listed in the
// built-in resources file, missing from the data folder, is said with that file, once for all of them.
Shader* FindBuiltinShader(const char* name, const char* withoutIt);

// Whether the mapper lists the shader in the built-in resources file and that file is missing (said
// once, ReportIfBuiltinResourcesFileMissing): a caller that says its own miss need not.
bool IsMissingWithBuiltinResources(const char* name);

// Forgets which names were said, as a new run would (tests start each case so).
void ForgetReportedBuiltinShaders();
