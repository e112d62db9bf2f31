// Path search over the transform hierarchy and the free hierarchy helpers.
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
// Nested FindTransformByPath calls of the current search; a path deeper than this is not followed.
const int kMaxPathRecursion = 2000;
int s_PathRecursionDepth = 0;

struct PathRecursionGuard
{
    PathRecursionGuard() { ++s_PathRecursionDepth; }
    ~PathRecursionGuard() { --s_PathRecursionDepth; }
    PathRecursionGuard(const PathRecursionGuard&) = delete;
    PathRecursionGuard& operator=(const PathRecursionGuard&) = delete;
};

bool NameEquals(const char* name, const char* segment, size_t segmentLength)
{
    return std::strlen(name) == segmentLength && std::memcmp(name, segment, segmentLength) == 0;
}

// The transform answering a path that starts at the game object, or null. rootsOnly rejects game
// objects below another.
Transform* FindFromGameObject(GameObject& gameObject, const char* path, bool rootsOnly)
{
    const char* name = gameObject.GetName();
    const size_t nameLength = std::strlen(name);
    // The name must be a whole segment: "Cube" does not start the path "Cube2/Child".
    if (std::strncmp(path, name, nameLength) != 0 || (path[nameLength] != '\0' && path[nameLength] != '/'))
        return nullptr;
    const char* rest = path + nameLength;
    if (*rest == '/')
        ++rest;

    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
        return nullptr;
    if (*rest == '\0')
        return transform->IsActive() ? transform : nullptr;
    Transform* found = FindTransformByPath(transform, rest);
    return found != nullptr && found->IsActive() ? found : nullptr;
}

Transform* FindInList(const GameObjectList* list, const char* path, bool rootsOnly)
{
    if (list == nullptr)
        return nullptr;
    for (GameObjectListNode* node = list->begin(); node != list->end(); node = node->GetNext())
    {
        if (Transform* found = FindFromGameObject(*node->GetData(), path, rootsOnly))
            return found;
    }
    return nullptr;
}
} // namespace

Transform* FindTransformByPath(Transform* from, const char* path)
{
    PathRecursionGuard guard;
    if (s_PathRecursionDepth > kMaxPathRecursion || from == nullptr || path == nullptr)
        return nullptr;

    if (path[0] == '/')
        return FindGameObjectByPath(path);

    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '/')
        {
            Transform* father = from->GetParent();
            return father != nullptr ? FindTransformByPath(father, path + 3) : nullptr;
        }
        if (path[2] == '\0')
            return from->GetParent();
        // Otherwise ".." starts an ordinary name.
    }

    const char* slash = std::strchr(path, '/');
    const size_t segmentLength = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    for (int i = 0; i < from->GetChildrenCount(); ++i)
    {
        Transform& child = from->GetChild(i);
        GameObject* gameObject = child.GetGameObjectPtr();
        if (gameObject == nullptr || !NameEquals(gameObject->GetName(), path, segmentLength))
            continue;
        if (slash == nullptr)
            return &child;
        // A later child with the same name is tried when this one's subtree has no match.
        if (Transform* found = FindTransformByPath(&child, slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    if (Transform* found = FindInList(GetActiveTaggedGameObjects(), path, rootsOnly))
        return found;
    return FindInList(GetActiveUntaggedGameObjects(), path, rootsOnly);
}

bool IsChildOrSameTransform(Transform* t, Transform* ancestor)
{
    for (; t != nullptr; t = t->GetParent())
    {
        if (t == ancestor)
            return true;
    }
    return false;
}

int GetTransformDepth(Transform* t)
{
    int depth = 0;
    for (Transform* father = t != nullptr ? t->GetParent() : nullptr; father != nullptr;
         father = father->GetParent())
        ++depth;
    return depth;
}
