/*
 * Turns a scene of box-shaped rooms, doorways and objects into one block of occlusion data holding
 * a single tile, and parses the text form of such a scene. The parser only fills the scene; the
 * writer checks it first, because the later steps index rooms by the doorways' numbers without
 * looking again. From the rooms' common bounds it builds a cell tree whose leaves name rooms, then
 * one row of visibility bits per room, found by following doorways. Portal scenes get portal
 * records and object lists as well. Tile and scene blocks are filled separately, joined under a
 * header, and byte-swapped last if asked.
 */
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include "Platform/OcclusionKit/OcclusionData.h"
#include "Platform/OcclusionKit/OcclusionBlockWriter.h"
#include "Platform/OcclusionKit/OcclusionRowDecoding.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace
{
// Limits the wall splits only; midpoint splits have their own, lower limit. A region still
// crossing a wall at this depth becomes a leaf with cell -1.
const int kMaxTreeDepth = 40;

// One node of the cell tree, linked by indices into the builder's vector. An inner node keeps cell
// at -1 and a leaf keeps low and high at -1, so axis alone tells the two apart.
struct TreeNode
{
    int axis = 3;      // 0 to 2 split along x, y, z; 3 a leaf
    float split = 0;   // the split coordinate
    int cell = -1;     // a leaf's room
    int low = -1, high = -1;
};

// Shared faces count as inside. The tree cuts regions exactly at room walls, so a strict test
// would reject the very regions the cut was meant to fit.
bool Inside(const OcclusionWriterBox& outer, const float minimum[3], const float maximum[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (minimum[axis] < outer.minimum[axis] || maximum[axis] > outer.maximum[axis])
            return false;
    return true;
}

// Touching is enough: an object that ends at x = 4 overlaps both a room spanning 0 to 4 and its
// neighbour spanning 4 to 8, and so is listed and seen as part of both.
bool Overlaps(const OcclusionWriterBox& a, const OcclusionWriterBox& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.maximum[axis] < b.minimum[axis] || a.minimum[axis] > b.maximum[axis])
            return false;
    return true;
}

// Splits the region until each leaf lies in one room or in none: at a room's wall inside it, or (for
// portal data, whose tile field of stored splits holds the portal records) at its midpoint on its
// longest axis as the runtime walks a tree without stored splits; a region still across a wall at that
// tree's depth limit is no cell, where the runtime falls back to listing everything.
class CellTreeBuilder
{
public:
    // Keeps a reference to the rooms, not a copy, so the vector must outlive the builder.
    CellTreeBuilder(const std::vector<OcclusionWriterBox>& rooms, bool midpoints) : m_Rooms(rooms), m_Midpoints(midpoints) {}

    // Adds the node for a region and, below it, the nodes of both halves, and returns the region's
    // index. A node is added before its children, so the first call's region is node 0, where
    // LevelOrder starts.
    int Build(const float minimum[3], const float maximum[3], int depth)
    {
        // The node is addressed by index throughout, because the recursive calls grow the vector
        // and may move its storage; a reference taken here would dangle.
        const int index = int(nodes.size());
        nodes.push_back(TreeNode());
        int axis;
        float split;
        if (m_Midpoints ? FindMidpoint(minimum, maximum, depth, axis, split)
                        : depth < kMaxTreeDepth && FindWall(minimum, maximum, axis, split))
        {
            // The halves share the split plane: 0 to 8 cut at 4 gives 0 to 4 and 4 to 8, with no
            // gap between them.
            float lowMaximum[3] = {maximum[0], maximum[1], maximum[2]};
            float highMinimum[3] = {minimum[0], minimum[1], minimum[2]};
            lowMaximum[axis] = split;
            highMinimum[axis] = split;
            nodes[size_t(index)].axis = axis;
            nodes[size_t(index)].split = split;
            const int low = Build(minimum, lowMaximum, depth + 1);
            const int high = Build(highMinimum, maximum, depth + 1);
            nodes[size_t(index)].low = low;
            nodes[size_t(index)].high = high;
            return index;
        }
        // Stays -1 for a leaf outside the rooms or one that the depth limit stopped while it still
        // crossed a wall.
        nodes[size_t(index)].cell = RoomHolding(minimum, maximum);
        return index;
    }

    std::vector<TreeNode> nodes;

private:
    // A region lying wholly in one room needs no split; otherwise the first room wall strictly inside it.
    bool FindWall(const float minimum[3], const float maximum[3], int& axis, float& split) const
    {
        // Tested first so that, where rooms overlap, a region already held by one of them is not
        // cut by the walls of another.
        if (RoomHolding(minimum, maximum) >= 0)
            return false;
        // The out parameter axis is itself the loop variable, so it holds the right axis on
        // return. Only walls strictly inside qualify, which gives both halves a positive size and
        // keeps the recursion from repeating a region. For rooms 0 to 4 and 4 to 8 in bounds 0 to
        // 8, the wall at 0 is passed over and the one at 4 is taken.
        for (const OcclusionWriterBox& room : m_Rooms)
            for (axis = 0; axis < 3; ++axis)
                for (float wall : {room.minimum[axis], room.maximum[axis]})
                    if (wall > minimum[axis] && wall < maximum[axis])
                    {
                        split = wall;
                        return true;
                    }
        return false;
    }
    // A region in one room or in none is not split.
    bool FindMidpoint(const float minimum[3], const float maximum[3], int depth, int& axis, float& split) const
    {
        if (depth >= kMaxMidpointDepth || RoomHolding(minimum, maximum) >= 0 || !MeetsRoom(minimum, maximum))
            return false;
        axis = 0;
        // The comparison is strict, so equal lengths go to the lower axis: a region of 8 by 4 by 8
        // is halved along x.
        for (int k = 1; k < 3; ++k)
            if (maximum[k] - minimum[k] > maximum[axis] - minimum[axis])
                axis = k;
        // A wall off the midpoints costs several levels. With 0 to 8 as the longest axis and a
        // wall at 3, the splits run 4, 2, 3; a wall at 4 needs just one.
        split = 0.5f * (minimum[axis] + maximum[axis]);
        return true;
    }
    // Strict on both sides, unlike Overlaps: a region that merely touches a room's face shares no
    // volume with it and need not be split further.
    bool MeetsRoom(const float minimum[3], const float maximum[3]) const
    {
        for (const OcclusionWriterBox& room : m_Rooms)
        {
            bool meets = true;
            for (int axis = 0; axis < 3; ++axis)
                meets = meets && room.maximum[axis] > minimum[axis] && room.minimum[axis] < maximum[axis];
            if (meets)
                return true;
        }
        return false;
    }
    // Where rooms overlap, the one with the lowest index wins, so the order of the rooms in the
    // scene decides the cell.
    int RoomHolding(const float minimum[3], const float maximum[3]) const
    {
        for (size_t room = 0; room < m_Rooms.size(); ++room)
            if (Inside(m_Rooms[room], minimum, maximum))
                return int(room);
        return -1;
    }

    // Midpoint splits: about 2^(2 d / 3) leaves along a wall that lies on no midpoint.
    static const int kMaxMidpointDepth = 15;
    const std::vector<OcclusionWriterBox>& m_Rooms;
    bool m_Midpoints;
};

// The rooms each room reaches through doorways, itself included.
std::vector<std::vector<bool>> Reachable(const OcclusionWriterScene& scene)
{
    const size_t rooms = scene.rooms.size();
    std::vector<std::vector<size_t>> neighbours(rooms);
    // Doorways work in both directions, so the resulting table is symmetric.
    for (const OcclusionWriterDoorway& doorway : scene.doorways)
    {
        neighbours[size_t(doorway.roomA)].push_back(size_t(doorway.roomB));
        neighbours[size_t(doorway.roomB)].push_back(size_t(doorway.roomA));
    }
    std::vector<std::vector<bool>> reach(rooms, std::vector<bool>(rooms, false));
    // A breadth-first walk from each room. A room is marked as it is queued, so it enters the
    // queue once and loops of doorways end. With doorways 0-1 and 1-2, room 0 reaches 2 although
    // they share no doorway.
    for (size_t start = 0; start < rooms; ++start)
    {
        std::vector<size_t> queue{start};
        reach[start][start] = true;
        for (size_t next = 0; next < queue.size(); ++next)
            for (size_t to : neighbours[queue[next]])
                if (!reach[start][to])
                {
                    reach[start][to] = true;
                    queue.push_back(to);
                }
    }
    return reach;
}

// Sets the row bit of a box in every room's row that sees it: the rooms that reach a room the box
// overlaps, or every room when it overlaps none.
void MarkSeenFromRooms(const OcclusionWriterScene& scene, const std::vector<std::vector<bool>>& reach,
                       const OcclusionWriterBox& box, size_t bit, size_t rowWords, std::vector<uint32_t>& rows)
{
    std::vector<size_t> holding;
    for (size_t room = 0; room < scene.rooms.size(); ++room)
        if (Overlaps(scene.rooms[room], box))
            holding.push_back(room);
    for (size_t cell = 0; cell < scene.rooms.size(); ++cell)
    {
        // Seen from the start when no room holds the box; otherwise one reachable holding room is
        // enough.
        bool seen = holding.empty();
        for (size_t room : holding)
            seen = seen || reach[cell][room];
        // Rows lie one after another, rowWords words each, lowest bit first. Bit 37 of room 3 with
        // two words a row is bit 5 of word 7.
        if (seen)
            rows[cell * rowWords + bit / 32] |= uint32_t(1) << (bit % 32);
    }
}

// The nodes in level order (children low then high), as the succinct tree stores them.
std::vector<int> LevelOrder(const std::vector<TreeNode>& nodes)
{
    // Build numbers nodes depth first, so they must be reordered. A root 0 with low child 1
    // (children 2 and 3) and high child 4 comes out as 0, 1, 4, 2, 3. In this order the children
    // of inner node n, counting inner nodes from 0, stand at 2n + 1 and 2n + 2, so no child
    // indices need storing.
    std::vector<int> order{0};
    for (size_t next = 0; next < order.size(); ++next)
    {
        const TreeNode& node = nodes[size_t(order[next])];
        if (node.axis != 3)
        {
            order.push_back(node.low);
            order.push_back(node.high);
        }
    }
    return order;
}

// Groups of 1 << 2 = 4 rows, runs counted in units of 8 bits, and at most 60 units (480 bits) to
// one code byte, which fits the six bits left for the count.
const uint32_t kGroupShift = 2, kRunUnit = 8, kLongestRunUnits = 60;

// Packs fields of width bits back to back, lowest bit first, growing the words as needed. A field
// may straddle two words: index 6 at width 5 starts at bit 30 and puts three of its bits in the
// next word. Bits are only ever set, so a given index must be written just once.
void PutPackedField(std::vector<uint32_t>& words, uint64_t index, int width, uint32_t value)
{
    for (int bit = 0; bit < width; ++bit)
    {
        const uint64_t at = index * uint64_t(width) + uint64_t(bit);
        if (words.size() <= at / 32)
            words.resize(size_t(at / 32) + 1, 0);
        if ((value >> bit) & 1)
            words[size_t(at / 32)] |= uint32_t(1) << (at % 32);
    }
}

// The code bytes of the bits: runs of whole units of equal bits, seven-bit literals elsewhere.
void EncodeBits(const std::vector<bool>& bits, std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (at < bits.size())
    {
        size_t length = 0;
        while (at + length < bits.size() && bits[at + length] == bits[at] && length < kLongestRunUnits * kRunUnit)
            ++length;
        if (length >= kRunUnit)
        {
            // The top bit marks a run, the next its value, the rest the number of units. Twenty
            // set bits give 0xC2 for sixteen of them; the last four are left for the next round.
            bytes.push_back(uint8_t(0x80 | (bits[at] ? 0x40 : 0) | (length / kRunUnit)));
            at += length / kRunUnit * kRunUnit;
            continue;
        }
        // Bits 0 to 6 only, so the top bit stays clear and the byte cannot be taken for a run.
        // Positions past the end read as 0, which pads the final literal.
        uint8_t literal = 0;
        for (size_t bit = 0; bit < 7; ++bit)
            if (at + bit < bits.size() && bits[at + bit])
                literal |= uint8_t(1 << bit);
        bytes.push_back(literal);
        at += 7;
    }
}

// The bits of a coded row as the decoder reads them: every bit, or the masked positions in 32-bit reads.
std::vector<bool> CodedBits(const uint32_t* coded, const std::vector<uint32_t>& mask, size_t rowWords)
{
    std::vector<bool> bits;
    for (size_t bit = 0; bit < rowWords * 32; ++bit)
        if (mask.empty() || ((mask[bit / 32] >> (bit % 32)) & 1))
            bits.push_back((coded[bit / 32] >> (bit % 32)) & 1);
    // Masked rows are padded with zeros to whole 32-bit reads: 40 kept positions become 64 bits.
    if (!mask.empty())
        bits.resize((bits.size() + 31) / 32 * 32, false);
    return bits;
}

// The first byte goes into the lowest bits, so 0xC2, 0x0F becomes 0x00000FC2. The last word is
// padded with zero bytes, which makes whatever follows start on a word.
void AppendBytesAsWords(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& words)
{
    for (size_t i = 0; i < bytes.size(); i += 4)
    {
        uint32_t word = 0;
        for (size_t b = 0; b < 4 && i + b < bytes.size(); ++b)
            word |= uint32_t(bytes[i + b]) << (8 * b);
        words.push_back(word);
    }
}

// The compressed rows block: head, group starts, [mask stream], the groups' XOR-delta rows, no grid.
std::vector<uint32_t> CompressRows(const std::vector<uint32_t>& rows, size_t rowWords, size_t cells, bool masked)
{
    // The first row of a group is kept as it is and the others are XORed with the row before them,
    // so a group can be decoded without its neighbours. The difference is taken from the plain
    // rows, not the coded ones: 0110 followed by 0111 stores 0110, 0001.
    const size_t groupSize = size_t(1) << kGroupShift;
    std::vector<uint32_t> coded(rows.size());
    for (size_t cell = 0; cell < cells; ++cell)
        for (size_t word = 0; word < rowWords; ++word)
            coded[cell * rowWords + word] =
                rows[cell * rowWords + word] ^ (cell % groupSize != 0 ? rows[(cell - 1) * rowWords + word] : 0);
    std::vector<uint32_t> mask;
    std::vector<uint32_t> data;
    if (masked)
    {
        // Collects the positions set in at least one coded row, so dropping the others loses
        // nothing. The mask is itself coded without a mask and goes in front of the groups.
        mask.assign(rowWords, 0);
        for (size_t i = 0; i < coded.size(); ++i)
            mask[i % rowWords] |= coded[i];
        std::vector<uint8_t> bytes;
        EncodeBits(CodedBits(mask.data(), {}, rowWords), bytes);
        AppendBytesAsWords(bytes, data);
    }
    std::vector<uint32_t> starts;
    for (size_t first = 0; first < cells; first += groupSize)
    {
        // Counted in words from the start of the data, so with a mask stream the first group does
        // not start at 0.
        starts.push_back(uint32_t(data.size()));
        std::vector<uint8_t> bytes;
        // The rows of a group share one byte stream without separators. No run crosses from one
        // row into the next, as each row is coded by its own call.
        for (size_t cell = first; cell < first + groupSize && cell < cells; ++cell)
            EncodeBits(CodedBits(&coded[cell * rowWords], mask, rowWords), bytes);
        AppendBytesAsWords(bytes, data);
    }
    std::vector<uint32_t> block = {(kGroupShift << 24) | (kRunUnit << 16) | (masked ? 1u : 0u), uint32_t(data.size())};
    std::vector<uint32_t> table;
    // The width follows from the data's length, which no group start exceeds.
    const int width = PackedFieldWidth(uint32_t(data.size()));
    for (size_t group = 0; group < starts.size(); ++group)
        PutPackedField(table, group, width, starts[group]);
    table.resize((starts.size() * size_t(width) + 31) / 32, 0);
    block.insert(block.end(), table.begin(), table.end());
    block.insert(block.end(), data.begin(), data.end());
    // Seven zero words at the very end for the grid description. WriteOcclusionData finds them by
    // counting back from the end, so nothing may be added after them here.
    block.insert(block.end(), 7, 0u);
    return block;
}

// A coordinate as a fraction of the bounds in 16-bit units, rounded down or up so that the quantized
// rectangle or box holds the real one.
uint32_t Units(float value, float minimum, float maximum, bool up)
{
    // Worked out in double and clamped to 0 to 65535. The value 3 in bounds 0 to 8 is 24575.625,
    // so it gives 24575 rounded down and 24576 rounded up.
    const double t = 65535.0 * (double(value) - double(minimum)) / (double(maximum) - double(minimum));
    const double units = up ? std::ceil(t) : std::floor(t);
    return uint32_t(units < 0 ? 0 : units > 65535 ? 65535 : units);
}

// The axis on which room a's wall touches room b's, with which side of a it is on; false when the rooms
// share no wall of positive area.
bool SharedWall(const OcclusionWriterBox& a, const OcclusionWriterBox& b, int& axis, bool& onMaximum)
{
    // The walls must have exactly equal coordinates, and the rooms must overlap by more than an
    // edge on the other two axes. For a spanning 0 to 4 and b spanning 4 to 8 in x, the result is
    // axis 0 with onMaximum true; with the rooms swapped it is false.
    for (axis = 0; axis < 3; ++axis)
    {
        const int s = (axis + 1) % 3, t = (axis + 2) % 3;
        const bool overlap = std::fmin(a.maximum[s], b.maximum[s]) > std::fmax(a.minimum[s], b.minimum[s]) &&
                             std::fmin(a.maximum[t], b.maximum[t]) > std::fmax(a.minimum[t], b.minimum[t]);
        if (overlap && (a.maximum[axis] == b.minimum[axis] || a.minimum[axis] == b.maximum[axis]))
        {
            onMaximum = a.maximum[axis] == b.minimum[axis];
            return true;
        }
    }
    return false;
}

// Flat word tables: three words per room in cellRecords and boxes, four per portal in
// portalRecords, and plain object indices in the other two. Both the tile and the scene block
// store them.
struct PortalTables
{
    std::vector<uint32_t> cellRecords, portalRecords, objectLists, boxes, unassigned;
};

// Each room's portal cell: its portals (one per doorway it takes part in, towards the other room) and
// the objects that overlap it; objects in no room go to the unassigned list.
bool BuildPortalTables(const OcclusionWriterScene& scene, const OcclusionWriterBox& bounds, PortalTables& out,
                       std::string& error)
{
    // Numbers the doorways that have a user index, in scene order: indices -1, 70, -1, 90 give -1,
    // 0, -1, 1. WriteOcclusionData collects its list of user indices with the same test and order,
    // and the two must stay in step.
    std::vector<int> doorIndex(scene.doorways.size(), -1);
    for (size_t d = 0, doors = 0; d < scene.doorways.size(); ++d)
        if (scene.doorways[d].portalUserIndex >= 0)
            doorIndex[d] = int(doors++);
    for (size_t room = 0; room < scene.rooms.size(); ++room)
    {
        // Each room appends all its records before the next room begins, so a start and a count
        // are enough to describe its share.
        const uint32_t firstPortal = uint32_t(out.portalRecords.size() / 4), firstObject = uint32_t(out.objectLists.size());
        for (size_t d = 0; d < scene.doorways.size(); ++d)
        {
            const OcclusionWriterDoorway& doorway = scene.doorways[d];
            // A doorway is met once from each of its rooms and so yields two records, facing
            // opposite ways.
            if (size_t(doorway.roomA) != room && size_t(doorway.roomB) != room)
                continue;
            const size_t other = size_t(doorway.roomA) == room ? size_t(doorway.roomB) : size_t(doorway.roomA);
            const OcclusionWriterBox &a = scene.rooms[room], &b = scene.rooms[other];
            int axis;
            bool onMaximum;
            if (!SharedWall(a, b, axis, onMaximum))
            {
                error = "a doorway joins rooms that share no wall";
                return false;
            }
            const int s = (axis + 1) % 3, t = (axis + 2) % 3;
            // The opening's extent on one axis, low end in the upper half and high end in the
            // lower, rounded outwards so that the stored opening is never smaller than the real
            // one.
            auto span = [&](int k)
            {
                return Units(std::fmax(a.minimum[k], b.minimum[k]), bounds.minimum[k], bounds.maximum[k], false) << 16 |
                       Units(std::fmin(a.maximum[k], b.maximum[k]), bounds.minimum[k], bounds.maximum[k], true);
            };
            const float wall = onMaximum ? a.maximum[axis] : a.minimum[axis];
            // Rounded away from the room, so that a camera anywhere in the room counts as on its side.
            const uint32_t plane = Units(wall, bounds.minimum[axis], bounds.maximum[axis], onMaximum);
            // The camera must be on the room's side: below a wall on the room's maximum, above one on its minimum.
            uint32_t head = uint32_t(axis) << 30 | (onMaximum ? 1u << 29 : 0u);
            // This bit goes with the third word below, which then holds the door's number in place
            // of the opening's extent along s.
            if (doorIndex[d] >= 0)
                head |= 1u << 27;
            out.portalRecords.insert(out.portalRecords.end(), {head, plane | uint32_t(other) << 16,
                                                               doorIndex[d] >= 0 ? uint32_t(doorIndex[d]) : span(s), span(t)});
        }
        for (size_t object = 0; object < scene.objects.size(); ++object)
            if (Overlaps(scene.rooms[room], scene.objects[object]))
                out.objectLists.push_back(uint32_t(object));
        const uint32_t portals = uint32_t(out.portalRecords.size() / 4) - firstPortal;
        const uint32_t objects = uint32_t(out.objectLists.size()) - firstObject;
        // Start and count share one word, 20 bits and 12 bits: three portals from record 5 on are
        // stored as 0x5003. Larger values would spill into each other.
        if (portals > 0xFFF || objects > 0xFFF || firstPortal > 0xFFFFF || firstObject > 0xFFFFF)
        {
            error = "a room with portals takes part in more than 4095 doorways or overlaps more than 4095 objects";
            return false;
        }
        out.cellRecords.insert(out.cellRecords.end(), {firstPortal << 12 | portals, firstObject << 12 | objects, 0});
        const OcclusionWriterBox& r = scene.rooms[room];
        // The minimum on x, y, z and then the maximum, packed two to a word.
        uint32_t q[6];
        for (int k = 0; k < 3; ++k)
        {
            q[k] = Units(r.minimum[k], bounds.minimum[k], bounds.maximum[k], false);
            q[3 + k] = Units(r.maximum[k], bounds.minimum[k], bounds.maximum[k], true);
        }
        out.boxes.insert(out.boxes.end(), {q[0] << 16 | q[1], q[2] << 16 | q[3], q[4] << 16 | q[5]});
    }
    // Uses the same overlap test as the room lists, so an object is either in at least one of
    // those or in this one.
    for (size_t object = 0; object < scene.objects.size(); ++object)
    {
        bool inRoom = false;
        for (const OcclusionWriterBox& room : scene.rooms)
            inRoom = inRoom || Overlaps(room, scene.objects[object]);
        if (!inRoom)
            out.unassigned.push_back(uint32_t(object));
    }
    return true;
}

// The tests run only while error is empty, so the first problem found is the one reported. The
// caller must therefore clear error beforehand.
bool Check(const OcclusionWriterScene& scene, std::string& error)
{
    if (scene.rooms.empty() || scene.rooms.size() > 0xFFFF)
        error = "the scene needs 1 to 65535 rooms";
    else if (scene.objects.size() != scene.objectUserIndices.size() || scene.objects.size() > 0xFFFF)
        error = "each object needs one user index, and there may be at most 65535 objects";
    // The counts are either all zero, meaning no grid, or all 1 to 255, as each is later stored in
    // eight bits. Counts of 4, 0, 4 are refused.
    for (int axis = 0; axis < 3 && error.empty(); ++axis)
        if (scene.gridCounts[axis] < 0 || scene.gridCounts[axis] > 255 ||
            (scene.gridCounts[axis] == 0) != (scene.gridCounts[0] == 0) || (scene.gridCounts[0] != 0 && !scene.compressed))
            error = "a grid needs 1 to 255 voxels on each axis and compressed rows";
    if (error.empty() && scene.portals && scene.compressed)
        error = "portal data needs plain rows";
    for (const OcclusionWriterDoorway& doorway : scene.doorways)
        if (error.empty() && (doorway.roomA < 0 || doorway.roomB < 0 || size_t(doorway.roomA) >= scene.rooms.size() ||
                              size_t(doorway.roomB) >= scene.rooms.size()))
            error = "a doorway names a room that does not exist";
    // A flat box, with minimum equal to maximum, passes this test.
    for (const std::vector<OcclusionWriterBox>* boxes : {&scene.rooms, &scene.objects})
        for (const OcclusionWriterBox& box : *boxes)
            for (int axis = 0; axis < 3 && error.empty(); ++axis)
                if (!(std::isfinite(box.minimum[axis]) && std::isfinite(box.maximum[axis]) &&
                      box.minimum[axis] <= box.maximum[axis]))
                    error = "a box has a minimum above its maximum or a value that is not finite";
    return error.empty();
}
} // namespace

std::vector<unsigned char> WriteOcclusionData(const OcclusionWriterScene& scene, std::string& error)
{
    error.clear();
    if (!Check(scene, error))
        return {};
    // Only rooms shape the bounds; an object outside them does not stretch them.
    OcclusionWriterBox bounds = scene.rooms[0];
    for (const OcclusionWriterBox& room : scene.rooms)
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds.minimum[axis] = std::fmin(bounds.minimum[axis], room.minimum[axis]);
            bounds.maximum[axis] = std::fmax(bounds.maximum[axis], room.maximum[axis]);
        }

    PortalTables portalTables;
    if (scene.portals && !BuildPortalTables(scene, bounds, portalTables, error))
        return {};
    CellTreeBuilder builder(scene.rooms, scene.portals);
    builder.Build(bounds.minimum, bounds.maximum, 0);
    const std::vector<TreeNode>& nodes = builder.nodes;
    std::vector<uint8_t> codes;
    std::vector<float> splits;
    std::vector<int32_t> leafToCell;
    // codes and splits get one entry per node, leafToCell one per leaf, all in level order, so the
    // k-th code 3 belongs to entry k of leafToCell. Splits are stored negated: a wall at 4 becomes
    // -4.
    for (int index : LevelOrder(nodes))
    {
        const TreeNode& node = nodes[size_t(index)];
        codes.push_back(uint8_t(node.axis));
        splits.push_back(node.axis == 3 ? 0.0f : -node.split);
        if (node.axis == 3)
            leafToCell.push_back(node.cell);
    }

    // Rows: one bit per object, for each room the objects of the rooms it reaches; then the grid's voxels.
    const size_t objectCount = scene.objects.size(), roomCount = scene.rooms.size();
    const size_t voxelCount = size_t(scene.gridCounts[0]) * size_t(scene.gridCounts[1]) * size_t(scene.gridCounts[2]);
    // The object bits are rounded up to whole words so that the voxels start on a word: 40 objects
    // and 32 voxels take 64 + 32 = 96 bits. The total must fit the 16-bit field it is written to
    // below.
    const size_t rowBits = (objectCount + 31) / 32 * 32 + voxelCount;
    if (rowBits > 0xFFFF || voxelCount > 64000)
    {
        error = "a row of the objects and the grid's voxels takes more than 65535 bits, or the grid has more than "
                "64000 voxels";
        return {};
    }
    const size_t rowWords = (rowBits + 31) / 32;
    const std::vector<std::vector<bool>> reach = Reachable(scene);
    std::vector<uint32_t> rows(roomCount * rowWords, 0);
    for (size_t object = 0; object < objectCount; ++object)
        MarkSeenFromRooms(scene, reach, scene.objects[object], object, rowWords, rows);

    // Voxels run along x first, then y, then z: in a grid of 4 by 2 by 4, voxel 13 is x 1, y 1, z
    // 1. Without a grid the loop does not run, so the zero counts are never divided by.
    for (size_t voxel = 0; voxel < voxelCount; ++voxel)
    {
        OcclusionWriterBox box;
        const size_t index[3] = {voxel % size_t(scene.gridCounts[0]),
                                 voxel / size_t(scene.gridCounts[0]) % size_t(scene.gridCounts[1]),
                                 voxel / size_t(scene.gridCounts[0]) / size_t(scene.gridCounts[1])};
        for (int axis = 0; axis < 3; ++axis)
        {
            const float size = (bounds.maximum[axis] - bounds.minimum[axis]) / float(scene.gridCounts[axis]);
            box.minimum[axis] = bounds.minimum[axis] + size * float(index[axis]);
            box.maximum[axis] = box.minimum[axis] + size;
        }
        MarkSeenFromRooms(scene, reach, box, (objectCount + 31) / 32 * 32 + voxel, rowWords, rows);
    }

    const std::vector<uint32_t> tileTree = OcclusionTreeWords(codes);
    const float boundsArray[6] = {bounds.minimum[0], bounds.minimum[1], bounds.minimum[2],
                                  bounds.maximum[0], bounds.maximum[1], bounds.maximum[2]};
    OcclusionBlockWriter tile(96);
    tile.SetBounds(boundsArray);
    tile.SetWord(12, uint32_t(codes.size()));
    tile.Add(28, tileTree.data(), tileTree.size() * 4);
    if (scene.portals)
    {
        // The cell boundaries (each room its own portal cell) followed by the leaf-to-portal-cell table,
        // whose entry for cell c is c shifted left by 4 (-1 for no cell).
        std::vector<int32_t> boundaries;
        // Three rooms with leaves in cells 0, none and 2 give 0, 1, 2, 0, -1, 32.
        for (size_t room = 0; room < roomCount; ++room)
            boundaries.push_back(int32_t(room));
        for (int32_t cell : leafToCell)
            boundaries.push_back(cell < 0 ? -1 : cell * 16);
        tile.SetWord(40, uint32_t(roomCount - 1) | uint32_t(roomCount) << 16);
        tile.Add(44, boundaries.data(), boundaries.size() * 4);
        tile.Add(56, portalTables.cellRecords.data(), portalTables.cellRecords.size() * 4);
        tile.Add(60, portalTables.portalRecords.data(), portalTables.portalRecords.size() * 4);
        tile.Add(64, portalTables.objectLists.data(), portalTables.objectLists.size() * 4);
        tile.Add(80, portalTables.boxes.data(), portalTables.boxes.size() * 4);
    }
    else
        tile.Add(60, splits.data(), splits.size() * 4);
    tile.SetHalf(68, uint16_t(roomCount));
    tile.SetHalf(70, uint16_t(rowBits));
    if (scene.compressed)
    {
        std::vector<uint32_t> packedCells;
        const int width = PackedFieldWidth(uint32_t(roomCount));
        // A leaf without a room is stored as a field of all ones, -1 cut to the width: 7 if the
        // width is 3.
        for (size_t leaf = 0; leaf < leafToCell.size(); ++leaf)
            PutPackedField(packedCells, leaf, width, uint32_t(leafToCell[leaf]) & ((uint64_t(1) << width) - 1));
        packedCells.resize((leafToCell.size() * size_t(width) + 31) / 32, 0);
        tile.Add(72, packedCells.data(), packedCells.size() * 4);
        std::vector<uint32_t> compressed = CompressRows(rows, rowWords, roomCount, scene.maskStream);
        // The grid description: the scene bounds and the voxel counts.
        const size_t description = compressed.size() - 7;
        for (int axis = 0; axis < 3; ++axis)
        {
            std::memcpy(&compressed[description + size_t(axis)], &bounds.minimum[axis], 4);
            std::memcpy(&compressed[description + 3 + size_t(axis)], &bounds.maximum[axis], 4);
            compressed[description + 6] |= uint32_t(scene.gridCounts[axis]) << (8 * axis);
        }
        tile.Add(76, compressed.data(), compressed.size() * 4);
    }
    else
    {
        tile.Add(72, leafToCell.data(), leafToCell.size() * 4);
        tile.Add(76, rows.data(), rows.size() * 4);
    }
    // Set after the last addition to the tile, because the upper 24 bits hold its final size. The
    // portal case can ignore compression, as Check refuses the two together.
    const uint32_t flags = (scene.compressed ? 0x0Du : scene.portals ? 0x01u : 0x09u) | (voxelCount != 0 ? 0x10u : 0u);
    tile.SetWord(36, flags | uint32_t(tile.Bytes().size()) << 8);

    std::vector<uint32_t> portalUserIndices;
    for (const OcclusionWriterDoorway& doorway : scene.doorways)
        if (doorway.portalUserIndex >= 0)
            portalUserIndices.push_back(uint32_t(doorway.portalUserIndex));
    // A tree of one leaf, since the data has a single tile.
    const std::vector<uint32_t> sceneTree = OcclusionTreeWords({3});
    // The first cell of the tile and the end of its range: 0 and 3 for three rooms.
    const uint32_t cellBases[2] = {0, uint32_t(roomCount)};
    OcclusionBlockWriter sceneBlock(224);
    sceneBlock.SetBounds(boundsArray);
    sceneBlock.SetWord(12, 1);
    sceneBlock.Add(28, sceneTree.data(), sceneTree.size() * 4);
    sceneBlock.SetWord(36, 1);
    sceneBlock.SetWord(40, 1);
    sceneBlock.SetWord(44, uint32_t(objectCount));
    sceneBlock.SetWord(48, uint32_t(portalUserIndices.size()));
    sceneBlock.Add(60, cellBases, sizeof(cellBases));
    if (scene.portals)
    {
        sceneBlock.Add(64, cellBases, sizeof(cellBases));
        sceneBlock.SetWord(56, uint32_t(portalTables.unassigned.size()));
        sceneBlock.Add(76, portalTables.unassigned.data(), portalTables.unassigned.size() * 4);
        sceneBlock.SetWord(92, 5);
        // The global cells of the one tile are its rooms, in the scene's units (the tile's bounds).
        sceneBlock.Add(80, portalTables.cellRecords.data(), portalTables.cellRecords.size() * 4);
        sceneBlock.Add(84, portalTables.portalRecords.data(), portalTables.portalRecords.size() * 4);
        sceneBlock.Add(88, portalTables.objectLists.data(), portalTables.objectLists.size() * 4);
    }
    if (scene.objectBounds)
    {
        std::vector<float> boxes;
        for (const OcclusionWriterBox& box : scene.objects)
            boxes.insert(boxes.end(), {box.minimum[0], box.minimum[1], box.minimum[2], 1.0f, box.maximum[0],
                                       box.maximum[1], box.maximum[2], 1.0f});
        sceneBlock.Add(72, boxes.data(), boxes.size() * 4);
    }
    // Must follow the last addition to the scene block, or the stored size would be too small.
    sceneBlock.SetWord(32, uint32_t(sceneBlock.Bytes().size()));

    OcclusionBlockWriter data(kOcclusionDataHeaderSize);
    data.SetWord(0, (kOcclusionDataMagic << 16) | 5);
    data.Add(8, sceneBlock.Bytes().data(), sceneBlock.Bytes().size());
    const uint32_t tileEntry = 0;
    // The table entry is written as zero first; its position, returned here, is then passed as the
    // field that the tile is added under.
    const size_t tileTable = data.Add(12, &tileEntry, sizeof(tileEntry));
    data.Add(tileTable, tile.Bytes().data(), tile.Bytes().size());
    data.Add(16, scene.objectUserIndices.data(), objectCount * 4);
    data.Add(20, portalUserIndices.data(), portalUserIndices.size() * 4);
    data.SetWord(4, uint32_t(data.Bytes().size()));
    // The swap comes last because the steps above all work on unswapped words.
    if (scene.bigEndian)
        SwapOcclusionDataWords(data.Bytes().data(), data.Bytes().size());
    return data.Bytes();
}

// Reads one keyword per line into the scene, adding to what it already holds; nothing is reset. On
// failure it returns at the first bad line and leaves the earlier lines' values in the scene.
// Limits and room numbers are left to WriteOcclusionData.
bool ReadOcclusionWriterScene(const std::string& text, OcclusionWriterScene& scene, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // Cuts off a comment; without a # the whole line is kept. Lines left blank are skipped but
        // still counted, so the number in the error matches the text.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword, value;
        if (!(words >> keyword))
            continue;
        bool read = true;
        OcclusionWriterBox box;
        // Minimum x, y, z and then maximum x, y, z. Once a value fails, or read was already false,
        // the rest are not read.
        auto readBox = [&](OcclusionWriterBox& out)
        {
            for (float& v : out.minimum)
                read = read && static_cast<bool>(words >> v);
            for (float& v : out.maximum)
                read = read && static_cast<bool>(words >> v);
        };
        // A known keyword with a wrong value, such as rows fast, fails its own condition, matches
        // none of the later ones and ends in the final else as an error.
        if (keyword == "byteorder" && (words >> value) && (value == "little" || value == "big"))
            scene.bigEndian = value == "big";
        else if (keyword == "bounds" && (words >> value) && (value == "yes" || value == "no"))
            scene.objectBounds = value == "yes";
        else if (keyword == "rows" && (words >> value) && (value == "plain" || value == "compressed" || value == "masked"))
        {
            scene.compressed = value != "plain";
            scene.maskStream = value == "masked";
        }
        else if (keyword == "portals" && (words >> value) && (value == "yes" || value == "no"))
            scene.portals = value == "yes";
        else if (keyword == "room")
        {
            readBox(box);
            scene.rooms.push_back(box);
        }
        else if (keyword == "grid")
            read = static_cast<bool>(words >> scene.gridCounts[0] >> scene.gridCounts[1] >> scene.gridCounts[2]);
        else if (keyword == "doorway")
        {
            // Rooms are numbered from 0 in the order of their lines. The door part is optional:
            // doorway 0 1 leaves the user index at -1, doorway 0 1 door 7 sets it to 7.
            OcclusionWriterDoorway doorway{-1, -1, -1};
            read = static_cast<bool>(words >> doorway.roomA >> doorway.roomB);
            if (read && (words >> value))
                read = value == "door" && static_cast<bool>(words >> doorway.portalUserIndex) && doorway.portalUserIndex >= 0;
            scene.doorways.push_back(doorway);
        }
        else if (keyword == "object")
        {
            // Read as a wider signed type so that the full range up to 4294967295 is accepted and
            // a negative number is caught rather than wrapped.
            long long index = -1;
            read = static_cast<bool>(words >> index) && index >= 0 && index <= 0xFFFFFFFFll;
            readBox(box);
            scene.objects.push_back(box);
            scene.objectUserIndices.push_back(uint32_t(index));
        }
        else
            read = false;
        // Anything left over on the line is an error too, so a room with seven numbers is refused.
        if (!read || (words >> value))
        {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}
