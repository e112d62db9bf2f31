#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(WindZone)

WindManager& WindManager::Get()
{
    static WindManager s_Manager;
    return s_Manager;
}

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Link(this)
{
    WindZone::Reset();
}

void WindZone::Reset()
{
    Super::Reset();
    m_Mode = 0;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_Mode, "m_Mode", "int");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(WindZone)

void WindZone::AddToManager()
{
    WindManager::Get().GetZones().push_front(m_Link);
}

void WindZone::RemoveFromManager()
{
    m_Link.RemoveFromList();
}
