#pragma once
// The property curve record of an animation clip: one float curve and the property it drives, named
// by the transform path, the class ID of the component, the attribute name and, for a script
// component, the script asset ("FloatCurve").

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <string>

class MonoScript; // transferring the record needs the complete script class

struct FloatCurve
{
    AnimationCurve curve;
    std::string attribute; // the property name the binder resolves
    std::string path;
    int classID = 0;         // class of the component that owns the property
    PPtr<MonoScript> script; // the script class when the component is a script; else null
    int hash = 0;            // identity hash for sampling; 0 until first computed, never serialized

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.TransferWithTypeString(classID, "classID", "int", kNoTransferFlags);
        transfer.Transfer(script, "script");
    }
};
