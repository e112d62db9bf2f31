#pragma once
// assettool: a light-probe set whose cells a build-time script computed. Keys of an "object LightProbes"
// that has `cells`:
//   name = "Red Probes"            the asset's name
//   cells = "ProbeCells.txt"       the text Tools/lightprobes/light_probe_cells.py writes for the probes
//                                  (relative to the description's folder): their positions, hull rays
//                                  and cells
//   coefficients = [ 27 numbers ]  the spherical-harmonics coefficients every probe takes (coefficient k
//                                  of red, green and blue at 3k, 3k + 1, 3k + 2)
// The probes are set and checked as a load checks them. Without `cells` the object is written field by
// field as any other.

#include <string>

class LightProbes;
struct DescriptionObject;

bool IsLightProbeCellsDescription(const DescriptionObject& object);
// A new light-probe set, or null after an error "<file>:<line>: what" on standard error (a key it does not
// know, a cells file that cannot be read or does not hold whole records, probes that fail the check).
// The caller destroys it.
LightProbes* BuildLightProbesFromDescription(const DescriptionObject& object, const std::string& sourceName);
