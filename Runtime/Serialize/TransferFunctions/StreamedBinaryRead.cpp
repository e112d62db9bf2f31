/*
 * Instantiates the reader once for native and once for byte-swapped streams.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

template class StreamedBinaryRead<false>;
template class StreamedBinaryRead<true>;
