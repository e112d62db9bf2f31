/*
 * Turns a label into its display name by indexing one constant table. The label list is expanded
 * twice, with the separator between, so table order equals identifier order.
 */
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
#define ENGINE_MEMORY_LABEL_NAME(name) #name,
#define ENGINE_MEMORY_LABEL_TEMP_NAME(name) #name "Temp",
// Display names of identifiers 0 to 172, used by the out-of-memory report.
const char* const kMemoryLabelNames[] = {ENGINE_MEMORY_LABELS(ENGINE_MEMORY_LABEL_NAME) "MemLabelSeperator",
                                         ENGINE_MEMORY_LABELS(ENGINE_MEMORY_LABEL_TEMP_NAME)};
#undef ENGINE_MEMORY_LABEL_NAME
#undef ENGINE_MEMORY_LABEL_TEMP_NAME
// 86 + 1 + 86 = 173 names; a mismatch stops the build.
static_assert(sizeof(kMemoryLabelNames) / sizeof(kMemoryLabelNames[0]) == kMemFirstCustomLabelId);
} // namespace

const char* GetMemoryLabelName(MemLabelId label)
{
    // Catches the unset label, -1, before it can index the table.
    if (label.label < 0 || label.label >= kMemFirstCustomLabelId)
        return "Custom";
    return kMemoryLabelNames[label.label];
}
