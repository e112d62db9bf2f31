/*
 * Hashes names to 32-bit IDs and serves a fixed table of predefined names, looked up by position.
 * The table's constructor runs StringToHash over the name list once, so later lookups just index
 * it.
 */
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"

#include "Runtime/Utilities/Digest.h"

#include <cstring>

namespace
{
// The order is part of the contract: the header's constants are positions in this list, so an
// inserted name would shift those after it. A list shorter than kNamedConstantCount would leave
// null pointers, which the constructor hands to strlen.
const char* const kNamedConstantNames[kNamedConstantCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax",
    "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB",
    "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime",
    "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight",
    "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition",
    "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight",
    "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT",
    "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX",
    "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT",
    "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT",
    "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX",
    "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY",
    "ScaleZ"};

struct NamedConstantTable
{
    NamedConstant entries[kNamedConstantCount];
    NamedConstantTable()
    {
        for (int i = 0; i < kNamedConstantCount; ++i)
            entries[i] = NamedConstant{StringToHash(kNamedConstantNames[i]), kNamedConstantNames[i]};
    }
};
} // namespace

SInt32 StringToHash(const char* name)
{
    // `name` must not be null, as strlen reads it. A checksum with its top bit set becomes a
    // negative ID.
    return SInt32(CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name))));
}

const NamedConstant& GetNamedConstant(int position)
{
    // Built once and kept for the rest of the program, so returned references stay valid.
    static const NamedConstantTable s_Table;
    return s_Table.entries[position];
}
