#pragma once
// INSTANTIATE_OBJECT_TRANSFER(Class): the class's Transfer template instantiated for the seven transfer
// classes in its own .cpp, after the template's definition. Derived classes start their Transfer with
// Super::Transfer from other .cpp files, which only see the declaration, so the instantiations must exist
// as symbols even where the class's own redirections inline them.

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#define INSTANTIATE_OBJECT_TRANSFER(CLASS)                                                                   \
    template void CLASS::Transfer<StreamedBinaryWrite<true>>(StreamedBinaryWrite<true>&);                    \
    template void CLASS::Transfer<SafeBinaryRead>(SafeBinaryRead&);                                          \
    template void CLASS::Transfer<StreamedBinaryRead<true>>(StreamedBinaryRead<true>&);                      \
    template void CLASS::Transfer<ProxyTransfer>(ProxyTransfer&);                                            \
    template void CLASS::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);                                    \
    template void CLASS::Transfer<StreamedBinaryRead<false>>(StreamedBinaryRead<false>&);                    \
    template void CLASS::Transfer<StreamedBinaryWrite<false>>(StreamedBinaryWrite<false>&);

// The class's redirections and its instantiations, for the usual case.
#define IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CLASS)                                                    \
    IMPLEMENT_OBJECT_SERIALIZE(CLASS)                                                                        \
    INSTANTIATE_OBJECT_TRANSFER(CLASS)

// The same for a class whose byte-swapped form is never written (its swapping writer writes nothing).
#define IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(CLASS)                                   \
    void CLASS::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}                                       \
    IMPLEMENT_OBJECT_SERIALIZE_EXCEPT_SWAPPED_WRITE(CLASS)                                                   \
    INSTANTIATE_OBJECT_TRANSFER(CLASS)
