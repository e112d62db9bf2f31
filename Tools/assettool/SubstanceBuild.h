#pragma once
// assettool: procedural packages and materials (Tools/README.md, "Procedural materials").
//   object SubstanceArchive 40 { m_Name = "Tinted" graph = "Procedural/tinted.graph" }
//     compiles the graph text into a package of the procedural kit ("m_PackageData").
//   object ProceduralMaterial 41 { m_Name = "Tinted" m_Shader = @5 package = @40 raw = true }
//     fills "m_SubstancePackage", "m_Inputs" (from the package's inputs), "m_Hash" and "m_Textures": one
//     ProceduralTexture per output of the package, at path IDs 42, 43, ... in output order; `raw = true`
//     gives them the RAW format (compressed otherwise); `bake = true` stores each output, computed here,
//     as its texture's baked data. Other assignments are the material's fields.

#include "Tools/assettool/Description.h"

#include <cstdint>
#include <string>
#include <vector>

bool IsSubstanceGraphDescription(const DescriptionObject& object);
bool IsProceduralMaterialDescription(const DescriptionObject& object);

// The package of a graph text; false with "<file>:<line>: what" in error.
bool CompileProceduralGraph(const std::string& text, const std::string& graphName, std::vector<uint8_t>& package,
                            std::string& error);

// The archive described field by field: `graph` replaced by the compiled "m_PackageData". False after an
// error on standard error.
bool DescribeSubstanceArchive(const DescriptionObject& object, const std::string& sourceName,
                              DescriptionObject& described, std::vector<uint8_t>& package);

// The material and its textures described field by field, from the package of its archive.
bool DescribeProceduralMaterial(const DescriptionObject& object, const std::vector<uint8_t>& package,
                                const std::string& sourceName, std::vector<DescriptionObject>& described);

// The path ID of the material's `package` reference; false after an error.
bool ProceduralMaterialPackageID(const DescriptionObject& object, const std::string& sourceName, SInt32& pathID);
