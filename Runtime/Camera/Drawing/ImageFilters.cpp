#include "Runtime/Camera/Drawing/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// The component's position among its game object's components; -1 without one.
int ComponentIndexOf(Object* object)
{
    Zelta::Component* component = static_cast<Zelta::Component*>(object);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}
} // namespace

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    Filters& filters = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int index = ComponentIndexOf(filter.component);
    size_t position = 0;
    for (size_t i = filters.size(); i > 0; --i)
    {
        if (ComponentIndexOf(filters[i - 1].component) <= index)
        {
            position = i;
            break;
        }
    }
    filters.insert(filters.begin() + position, filter);
}

void ImageFilters::RemoveImageFilter(Object* component, ImageFilterCallback callback)
{
    for (Filters* filters : {&m_AfterOpaqueFilters, &m_FinalFilters})
    {
        for (size_t i = filters->size(); i > 0; --i)
        {
            const ImageFilter& entry = (*filters)[i - 1];
            if (entry.component == component && entry.callback == callback)
                filters->erase(filters->begin() + (i - 1));
        }
    }
}
