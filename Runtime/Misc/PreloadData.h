#pragma once
// PreloadData: the table of a shared-assets file (at local identifier 1) listing the assets its level
// loads before anything else, so that the level's objects find them in memory.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

class PreloadData : public NamedObject
{
    REGISTER_DERIVED_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    std::vector<PPtr<Object>> m_Assets; // instance IDs in memory

protected:
    ~PreloadData() override = default;
};
