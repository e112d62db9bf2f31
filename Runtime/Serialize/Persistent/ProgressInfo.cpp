#include "Runtime/Serialize/Persistent/PersistentManager.h"

void ProgressInfo::Step()
{
    done = done + 1.0f < total ? done + 1.0f : total;
    if (target != nullptr)
        *target = total == 0.0f ? 1.0f : done * maximum / total;
}
