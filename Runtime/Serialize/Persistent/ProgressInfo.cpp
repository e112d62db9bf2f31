#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include <atomic>

namespace
{
std::atomic<ProgressStepObserver*> s_StepObserver{nullptr};
} // namespace

void SetProgressStepObserver(ProgressStepObserver* observer)
{
    s_StepObserver.store(observer);
}

void ProgressInfo::Step()
{
    done = done + 1.0f < total ? done + 1.0f : total;
    // The target is read by the main thread while the loading thread steps (an operation's progress),
    // so it is written atomically; readers load it through std::atomic_ref as well.
    if (target != nullptr)
        std::atomic_ref<float>(*target).store(total == 0.0f ? 1.0f : done * maximum / total,
                                              std::memory_order_relaxed);
    if (ProgressStepObserver* observer = s_StepObserver.load(std::memory_order_relaxed))
        observer(*this);
}
