#pragma once
// The identities of animated values across the clips of one component, and the set that gives each
// distinct identity a dense index (the index of its bound curve and of its entry in every state's
// curve array). The binder erases what it cannot bind and renumbers the rest.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

class MonoScript;

// One animated value: the transform path below the animated root, the class of the component, the
// attribute inside it and, for a script component, its script.
struct CurveID
{
    std::string path;
    int classID = 0;
    std::string attribute;
    MonoScript* script = nullptr; // identity only; never dereferenced here
    UInt32 hash = 0;              // CalculateCurveIDHash of the fields above; 0 and 1 are never hashes

    CurveID() = default;
    CurveID(const std::string& curvePath, int curveClassID, const std::string& curveAttribute,
            MonoScript* curveScript, UInt32 curveHash)
        : path(curvePath), classID(curveClassID), attribute(curveAttribute), script(curveScript), hash(curveHash)
    {
    }
};

bool operator==(const CurveID& lhs, const CurveID& rhs);

// ELF(path) XOR ELF(attribute) XOR classID; the set's reserved values 0 and 1 become 2.
UInt32 CalculateCurveIDHash(const char* path, const char* attribute, int classID);

// Open addressing keyed by the hash, with linear probing. Iteration visits the slots in table order.
class CurveIDSet
{
public:
    struct Entry
    {
        CurveID id;     // id.hash 0: empty slot; 1: erased slot
        int index = -1; // dense index of a live entry
        bool IsLive() const { return id.hash > 1; }
    };

    CurveIDSet();

    // The entry's index; a new identity gets the next dense index (the live count before it).
    int Insert(const CurveID& id);
    // The index of the identity; -1 when absent.
    int Find(const CurveID& id) const;
    void Erase(Entry& entry);
    int size() const { return m_LiveCount; }

    std::vector<Entry>::iterator begin() { return m_Slots.begin(); }
    std::vector<Entry>::iterator end() { return m_Slots.end(); }

private:
    size_t FindSlot(const CurveID& id) const; // the live slot of id, or the slot count
    void Grow();

    std::vector<Entry> m_Slots; // power-of-two count
    int m_LiveCount = 0;
    int m_UsedCount = 0; // live and erased slots, which both lengthen probes
};
