#pragma once
// CGProgram: a text asset kept for old data. Its one string of its own is never stored nor filled; it
// answers the text asset's class-name query.

#include "Runtime/BaseClasses/TextAsset.h"

class CGProgram : public TextAsset
{
    REGISTER_DERIVED_CLASS(CGProgram, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}

    std::string GetScriptClassName() const override { return m_CGProgramName; }

protected:
    ~CGProgram() override = default;

private:
    std::string m_CGProgramName;
};
