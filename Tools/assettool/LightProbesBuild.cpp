/*
 * Turns a description object into a light-probe set, taking the geometry from a text file that the
 * description names. The assignments are read first into local values: the cells file goes through
 * ReadProbeCells and its three sections, the coefficients into one shared block. The LightProbes
 * object is produced after that, filled in one SetData call and kept if IsUsable accepts it.
 * Errors go to standard error through LightProbesError, and the builder then returns null.
 */
#include "Tools/assettool/LightProbesBuild.h"

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Tools/assettool/Description.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace
{
// The result is always false. Callers that return a pointer drop it with the comma operator and
// return nullptr in the same statement.
bool LightProbesError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

// The three sections of a cells file, in memory. Cells refer to probes by index, so the order in
// which records are read must be kept.
struct ProbeCells
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> rays;
    std::vector<Tetrahedron> cells;
};

// "word N" and N records read by `record`; false when the word differs or a record is cut short. Records
// are kept as they are read, so a count larger than the file allocates nothing for it.
template <class Record>
bool ReadSection(std::istream& in, const char* word, std::vector<Record>& records, bool (*record)(std::istream&, Record&))
{
    std::string read;
    long count = -1;
    // A negative count is refused; a count of 0 is a valid, empty section.
    if (!(in >> read >> count) || read != word || count < 0)
        return false;
    for (long i = 0; i < count; ++i)
    {
        Record r;
        if (!record(in, r))
            return false;
        records.push_back(r);
    }
    return true;
}

bool ReadPoint(std::istream& in, Vector3f& v) { return bool(in >> v.x >> v.y >> v.z); }

// A cell is its indices, then its neighbors, then a matrix of 3 rows by 4 columns, row by row.
bool ReadCell(std::istream& in, Tetrahedron& t)
{
    for (int& index : t.indices)
        in >> index;
    for (int& neighbor : t.neighbors)
        in >> neighbor;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            in >> t.matrix.Get(row, column);
    // One test at the end is enough: once an extraction fails, the stream stays failed and the
    // later reads fail too.
    return bool(in);
}

bool ReadProbeCells(const std::string& path, ProbeCells& cells)
{
    std::ifstream in(path);
    // The sections must stand in this order, since && reads them one after another and stops at
    // the first failure. A file that did not open fails the first test.
    return in && ReadSection(in, "probes", cells.positions, ReadPoint) && ReadSection(in, "rays", cells.rays, ReadPoint) &&
           ReadSection(in, "cells", cells.cells, ReadCell);
}

} // namespace

bool IsLightProbeCellsDescription(const DescriptionObject& object)
{
    // The key alone decides, whatever its value; a `cells` that is not a string is reported later
    // by the builder.
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == "cells")
            return true;
    return false;
}

LightProbes* BuildLightProbesFromDescription(const DescriptionObject& object, const std::string& sourceName)
{
    std::string name;
    ProbeCells cells;
    LightProbeCoefficients coefficients;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        const DescriptionValue& value = assignment.value;
        if (assignment.path == "name" && value.kind == DescriptionValue::kString)
            name = value.text;
        else if (assignment.path == "cells" && value.kind == DescriptionValue::kString)
        {
            const std::string path = ResolveDescriptionPath(value.text, sourceName);
            if (!ReadProbeCells(path, cells))
                return LightProbesError(sourceName, assignment.line,
                                        "'" + path + "' holds no light-probe cells (probes, rays, cells)"),
                       nullptr;
        }
        else if (assignment.path == "coefficients" && value.kind == DescriptionValue::kArray &&
                 value.elements.size() == size_t(LightProbeCoefficients::kCount))
        {
            // The array's length was matched against kCount in the condition above, so i stays
            // within sh.
            for (size_t i = 0; i < value.elements.size(); ++i)
            {
                if (value.elements[i].kind != DescriptionValue::kNumber)
                    return LightProbesError(sourceName, assignment.line, "a coefficient is not a number"), nullptr;
                coefficients.sh[i] = float(value.elements[i].real);
            }
        }
        else
            return LightProbesError(sourceName, assignment.line,
                                    "'" + assignment.path + "' is not a light-probe key, or its value does not fit it"),
                   nullptr;
    }
    // Produced after the keys have been read, so the error returns above have no object to
    // destroy.
    LightProbes* probes = Object::Produce<LightProbes>();
    probes->Reset();
    probes->SetName(name.c_str());
    // One copy of the same coefficients for each position: 5 positions give 5 equal entries.
    probes->SetData(cells.positions, std::vector<LightProbeCoefficients>(cells.positions.size(), coefficients), cells.cells,
                    cells.rays);
    if (!probes->IsUsable())
    {
        // The caller receives null here and could not destroy the set, so it is destroyed before
        // returning.
        DeleteObjectInternal(probes);
        LightProbesError(sourceName, object.line, "the light probes' cells do not fit their probes");
        return nullptr;
    }
    return probes;
}
