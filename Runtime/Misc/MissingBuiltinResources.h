#pragma once
// A data folder without its built-in resources file is one fault, however many of the file's shaders,
// meshes, fonts and skins the engine then asks for: it is said once, naming what cannot be loaded, and
// each look-up it explains adds nothing of its own.

// True when the built-in resources file, where the persistent manager redirects it, is not on disk; the
// first time for that path, an error names the file and what goes without it.
bool ReportIfBuiltinResourcesFileMissing();
