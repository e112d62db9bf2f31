// The kept layouts of script classes: made on a class's first walk from the runtime's reflection,
// dropped when the assemblies are reloaded.

#include "Runtime/Mono/ScriptClassLayoutCache.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace
{
struct ScriptClassLayouts
{
    // Walks run on the main thread and the loading thread; a layout, once kept, never changes.
    std::shared_mutex mutex;
    std::unordered_map<MonoClass*, std::unique_ptr<ScriptClassLayout>> byClass;
};

// Never destroyed: a manager may clear it while the process exits.
ScriptClassLayouts& GetLayouts()
{
    static ScriptClassLayouts* s_Layouts = new ScriptClassLayouts;
    return *s_Layouts;
}

std::unique_ptr<ScriptClassLayout> MakeScriptClassLayout(MonoClass* klass, const CommonScriptingClasses& common)
{
    auto layout = std::make_unique<ScriptClassLayout>();
    layout->klass = klass;
    layout->serializePrivate = ReadClassSerializePrivateVariables(klass, common);
    layout->base = nullptr;
    MonoClass* parent = mono_class_get_parent(klass);
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject)
        layout->base = &GetScriptClassLayout(parent, common);

    const ScriptTransferContext context = {nullptr, klass, layout->serializePrivate, &common, 0, nullptr};
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        ScriptFieldInfo info;
        if (ClassifyScriptField(context, field, info))
            layout->fields.push_back(info);
    }
    return layout;
}
} // namespace

const ScriptClassLayout& GetScriptClassLayout(MonoClass* klass, const CommonScriptingClasses& common)
{
    ScriptClassLayouts& layouts = GetLayouts();
    {
        std::shared_lock<std::shared_mutex> reading(layouts.mutex);
        auto found = layouts.byClass.find(klass);
        if (found != layouts.byClass.end())
            return *found->second;
    }
    // Made outside the lock (its base's layout takes the lock itself); a layout another thread kept
    // meanwhile wins.
    std::unique_ptr<ScriptClassLayout> made = MakeScriptClassLayout(klass, common);
    std::unique_lock<std::shared_mutex> writing(layouts.mutex);
    return *layouts.byClass.try_emplace(klass, std::move(made)).first->second;
}

void ClearScriptClassLayouts()
{
    ScriptClassLayouts& layouts = GetLayouts();
    std::unique_lock<std::shared_mutex> writing(layouts.mutex);
    layouts.byClass.clear();
}
