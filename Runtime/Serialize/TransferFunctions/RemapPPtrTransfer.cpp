/*
 * Seeds the flag stack, since every push reads its back entry.
 */
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(int flags, bool readPPtrs) : TransferBase(flags), m_ReadPPtrs(readPPtrs)
{
    m_MetaFlags.reserve(8);
    m_MetaFlags.push_back(0);
}
