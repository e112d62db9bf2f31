/*
 * Turns OBJ text into vertex arrays and triangle lists in one pass, line by line. ReadObj clears
 * the result and hands each line to ParseLine, which stores v, vt and vn values in the parser's
 * own lists and sends f records to AddFace. There each corner is split, its indices are resolved
 * against the lists read so far, and VertexFor finds or appends the output vertex. Faces can thus
 * refer only to records above them. Finish must run last, as it drops a trailing empty sub-mesh
 * and refuses a file without faces.
 */
#include "Tools/assettool/ObjReader.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

namespace
{
const size_t kMaxObjVertices = 65535;

// Holds references to the path and the result, so both must outlive the parser. Values read from
// the file stay in m_Positions, m_Uv and m_Normals; m_Out gets only what faces use.
class ObjParser
{
public:
    ObjParser(const std::string& path, ObjGeometry& out) : m_Path(path), m_Out(out) {}

    bool ParseLine(const std::string& line, int number, std::string& error);
    bool Finish(std::string& error);

private:
    struct Corner
    {
        long position = 0, uv = 0, normal = 0; // 1-based; 0: not given
    };

    bool Fail(int line, const std::string& what, std::string& error) const
    {
        error = m_Path + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    // Reads count numbers of a record; false with the line's error when one is missing, malformed or
    // not finite.
    bool ReadFloats(std::istringstream& in, int line, const char* record, int count, float* values,
                    std::string& error) const;
    bool ParseCorner(const std::string& token, Corner& corner) const;
    bool ResolveIndex(long index, size_t count, long& resolved) const;
    bool AddFace(std::istringstream& in, int line, std::string& error);
    bool VertexFor(const Corner& corner, int line, UInt32& vertex, std::string& error);

    const std::string& m_Path;
    ObjGeometry& m_Out;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector2f> m_Uv;
    std::vector<Vector3f> m_Normals;
    // Key: resolved zero-based position, uv and normal, with -1 for one not given; value: the
    // vertex's index in m_Out.positions.
    std::map<std::tuple<long, long, long>, UInt32> m_Vertices;
    int m_CornerKind = -1; // bit 0 uv, bit 1 normal; the same for every corner
};

bool ObjParser::ReadFloats(std::istringstream& in, int line, const char* record, int count, float* values,
                           std::string& error) const
{
    static const char* const kCountNames[] = {"", "one", "two", "three"};
    for (int i = 0; i < count; ++i)
    {
        std::string token;
        char* end = nullptr;
        if (in >> token)
            values[i] = std::strtof(token.c_str(), &end);
        // end stays null when the line has run out of tokens, equals the token's start when
        // nothing was parsed, and points at leftover text for input such as "1.5x". Numbers beyond
        // the wanted count are left unread and so ignored.
        if (end == nullptr || end == token.c_str() || *end != '\0')
            return Fail(line, std::string("'") + record + "' needs " + kCountNames[count] + " numbers", error);
        // strtof also takes "nan", "inf" and values beyond the float range (as inf).
        if (!std::isfinite(values[i]))
            return Fail(line, std::string("'") + record + "' value '" + token + "' is not a finite number",
                        error);
    }
    return true;
}

// Splits at slashes: "5/2/7" gives 5, 2 and 7, while "5//7" leaves uv at 0. A written 0 is
// refused, since 0 stands for a field not given, and the position cannot be empty.
bool ObjParser::ParseCorner(const std::string& token, Corner& corner) const
{
    long* fields[3] = {&corner.position, &corner.uv, &corner.normal};
    size_t start = 0;
    for (int f = 0; f < 3 && start <= token.size(); ++f)
    {
        const size_t slash = token.find('/', start);
        const std::string part = token.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty())
        {
            char* end = nullptr;
            *fields[f] = std::strtol(part.c_str(), &end, 10);
            if (*end != '\0' || *fields[f] == 0)
                return false;
        }
        else if (f == 0)
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
    return false; // a fourth field
}

// OBJ indices count from 1; negative ones count back from the end of the list so far.
bool ObjParser::ResolveIndex(long index, size_t count, long& resolved) const
{
    // With four entries, 4 and -1 both give 3, while 5 gives 4 and -5 gives -1, which the range
    // check refuses.
    resolved = index > 0 ? index - 1 : long(count) + index;
    return resolved >= 0 && size_t(resolved) < count;
}

bool ObjParser::VertexFor(const Corner& corner, int line, UInt32& vertex, std::string& error)
{
    long position, uv = -1, normal = -1;
    if (!ResolveIndex(corner.position, m_Positions.size(), position) ||
        (corner.uv != 0 && !ResolveIndex(corner.uv, m_Uv.size(), uv)) ||
        (corner.normal != 0 && !ResolveIndex(corner.normal, m_Normals.size(), normal)))
        return Fail(line, "face index outside the vertex lists", error);
    const int kind = (corner.uv != 0 ? 1 : 0) | (corner.normal != 0 ? 2 : 0);
    // The first corner sets the kind and the rest must match it. That keeps uv and normals either
    // empty or as long as positions, since all are appended together.
    if (m_CornerKind >= 0 && kind != m_CornerKind)
        return Fail(line, "faces mix corners with and without uv or normals", error);
    m_CornerKind = kind;
    const auto key = std::make_tuple(position, uv, normal);
    auto found = m_Vertices.find(key);
    if (found != m_Vertices.end())
    {
        vertex = found->second;
        return true;
    }
    // Tested only after the lookup, so a full mesh can still reuse its vertices.
    if (m_Out.positions.size() >= kMaxObjVertices)
        return Fail(line, "more than 65535 vertices", error);
    vertex = UInt32(m_Out.positions.size());
    m_Vertices.emplace(key, vertex);
    m_Out.positions.push_back(m_Positions[position]);
    if (uv >= 0)
        m_Out.uv.push_back(m_Uv[uv]);
    if (normal >= 0)
        m_Out.normals.push_back(m_Normals[normal]);
    return true;
}

bool ObjParser::AddFace(std::istringstream& in, int line, std::string& error)
{
    std::vector<UInt32> polygon;
    std::string token;
    while (in >> token)
    {
        Corner corner;
        if (!ParseCorner(token, corner))
            return Fail(line, "malformed face corner '" + token + "'", error);
        UInt32 vertex;
        if (!VertexFor(corner, line, vertex, error))
            return false;
        polygon.push_back(vertex);
    }
    if (polygon.size() < 3)
        return Fail(line, "a face needs three corners", error);
    if (m_Out.subMeshes.empty())
        m_Out.subMeshes.emplace_back();
    // Fans around the first corner: five corners a b c d e give abc, acd and ade.
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        m_Out.subMeshes.back().insert(m_Out.subMeshes.back().end(), {polygon[0], polygon[i], polygon[i + 1]});
    return true;
}

bool ObjParser::ParseLine(const std::string& text, int line, std::string& error)
{
    std::istringstream in(text.substr(0, text.find('#')));
    std::string record;
    // A line holding only blanks or a comment has no record and counts as success.
    if (!(in >> record))
        return true;
    float values[3];
    if (record == "v")
    {
        if (!ReadFloats(in, line, "v", 3, values, error))
            return false;
        m_Positions.emplace_back(values[0], values[1], values[2]);
    }
    else if (record == "vt")
    {
        if (!ReadFloats(in, line, "vt", 2, values, error))
            return false;
        m_Uv.emplace_back(values[0], values[1]);
    }
    else if (record == "vn")
    {
        if (!ReadFloats(in, line, "vn", 3, values, error))
            return false;
        m_Normals.emplace_back(values[0], values[1], values[2]);
    }
    else if (record == "f")
        return AddFace(in, line, error);
    else if (record == "g" || record == "usemtl")
    {
        // A new group starts a new sub-mesh once the current one has faces.
        if (!m_Out.subMeshes.empty() && !m_Out.subMeshes.back().empty())
            m_Out.subMeshes.emplace_back();
    }
    return true;
}

bool ObjParser::Finish(std::string& error)
{
    if (!m_Out.subMeshes.empty() && m_Out.subMeshes.back().empty())
        m_Out.subMeshes.pop_back();
    if (m_Out.subMeshes.empty())
        return Fail(0, "no faces", error);
    return true;
}
} // namespace

bool ReadObj(const std::string& text, const std::string& path, ObjGeometry& out, std::string& error)
{
    // Vertex numbers come from the size of out.positions, so it must start empty. After a failure,
    // out keeps what was read before the error.
    out = ObjGeometry();
    ObjParser parser(path, out);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        if (!parser.ParseLine(line, number, error))
            return false;
    return parser.Finish(error);
}
