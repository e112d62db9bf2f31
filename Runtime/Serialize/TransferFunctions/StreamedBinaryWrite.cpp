/*
 * Instantiates the writer once for native and once for byte-swapped output.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

template class StreamedBinaryWrite<false>;
template class StreamedBinaryWrite<true>;
