// Scripts' access to a procedural material's inputs: values read under the inputs mutex, changes routed
// through the substance system so they reach the kit just before the next generation, normalised when
// they are stored; the cache flags and size; and the preset text of all input values.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Components of each kit value type; types without numeric components give 0.
int ComponentCount(int internalType)
{
    switch (internalType)
    {
        case kSubstanceFloat: return 1;
        case kSubstanceFloat2: return 2;
        case kSubstanceFloat3: return 3;
        case kSubstanceFloat4: return 4;
        case kSubstanceInteger: return 1;
        case kSubstanceInteger2: return 2;
        case kSubstanceInteger3: return 3;
        case kSubstanceInteger4: return 4;
        // Image inputs end up here. A count of 0 makes the component loops do nothing, so
        // GetPreset writes such an input with an empty value.
        default: return 0;
    }
}

bool IsIntegerType(int internalType)
{
    return internalType == kSubstanceInteger ||
           (internalType >= kSubstanceInteger2 && internalType <= kSubstanceInteger4);
}

// Rounds half up by truncating component + 0.5 toward zero (so -0.7 gives 0).
float RoundedInteger(float value)
{
    return float(int(value + 0.5f));
}

// Brings a value into the form the input accepts. An enumeration must hold one of its listed
// values, and anything else becomes the first entry; other inputs are rounded if integer and then
// clamped if flagged. An enumeration without entries is treated as a plain number.
void NormalizeInputValue(const SubstanceInput& input, SubstanceValue& value)
{
    if (input.type == kSubstancePropertyEnum && !input.enumValues.empty())
    {
        const int chosen = int(value.scalar[0]);
        for (const SubstanceEnumItem& item : input.enumValues)
            if (item.value == chosen)
                return;
        value.scalar[0] = float(input.enumValues.front().value);
        return;
    }
    const int count = ComponentCount(input.internalType);
    const bool integer = IsIntegerType(input.internalType);
    for (int i = 0; i < count; ++i)
    {
        float& component = value.scalar[i];
        // Rounding comes before the clamp and the integer bounds are whole numbers, so the result
        // stays whole. With a maximum of 7.9, an input of 9.4 becomes 9 and is then clamped to 7.
        if (integer)
            component = RoundedInteger(component);
        if ((input.flags & kSubstanceInputClamp) == 0)
            continue;
        // Truncated as an int cast would, and defined for bounds past the int range (±FLT_MAX: none).
        const float minimum = integer ? std::trunc(input.minimum) : input.minimum;
        const float maximum = integer ? std::trunc(input.maximum) : input.maximum;
        // The upper bound is applied last, so it wins if the minimum is larger than the maximum.
        component = std::min(std::max(component, minimum), maximum);
    }
}

SubstanceValue MakeValue(float x, float y, float z, float w)
{
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    return value;
}

// The values of the attribute in a preset line, split at commas; empty when it is not `name="..."`.
std::vector<std::string> ParseAttribute(const std::string& line, const char* attribute)
{
    std::vector<std::string> values;
    const size_t found = line.find(attribute);
    if (found == std::string::npos)
        return values;
    const std::string rest = line.substr(found + std::strlen(attribute));
    // Three characters are the least that can follow the name, as in an empty attribute: equals
    // sign and two quotes. That case passes the test and yields an empty list through the loop
    // below.
    if (rest.size() < 3 || rest[0] != '=' || rest[1] != '"')
        return values;
    // The search starts at 2 to skip the opening quote. For value="1,2.5" the closing quote is at
    // 7, so five characters are taken and split into 1 and 2.5. Without a closing quote the rest
    // of the line is used.
    const size_t end = rest.find('"', 2);
    const std::string text = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    size_t start = 0;
    // A trailing comma adds no empty entry, since start then equals the size: "1," gives one
    // value. An empty part between two commas is kept, so "1,,2" gives three.
    while (start < text.size())
    {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos)
        {
            values.push_back(text.substr(start));
            break;
        }
        values.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return values;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Storing a routed value

void ProceduralMaterial::ApplyInputValue(const std::string& name, const SubstanceValue& value)
{
    // When there is no substance system the setters reach this line with the mutex already held,
    // so it has to be one that the same thread can lock again.
    Mutex::AutoLock inputsLock(GetInputsMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    // Normalised here and not in the setters, as the input's type, flags and bounds are read under
    // the lock at the moment of storing.
    SubstanceValue normalized = value;
    NormalizeInputValue(*input, normalized);
    // Only the components the type has are stored. Setting a two-component input with (1, 2, 3, 4)
    // stores 1 and 2 and leaves the other scalars as they were.
    if (input->type == kSubstancePropertyTexture)
        input->value.texture = normalized.texture;
    else
        for (int i = 0; i < ComponentCount(input->internalType); ++i)
            input->value.scalar[i] = normalized.scalar[i];
    // This flag makes the next PushInputs send the value. It is set even when the new value equals
    // the old one.
    input->flags |= kSubstanceInputChanged;
    if (HasFlag(kFlagFixedSpecialInputs) && IsFixedSpecialInput(*input))
    {
        // The value was linked in as a constant: link again with the input free.
        ClearFlag(kFlagFixedSpecialInputs);
        // With the flag cleared, PushInputs no longer skips the special inputs, so the value
        // marked as changed above is sent after the new link. Only this material is linked again.
        ReleaseSubstanceData();
        std::vector<ProceduralMaterial*> alone = {this};
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->PackUnderLinkPass(alone);
    }
}

// With a system the change is handed over to be stored later, so a getter called right after a
// setter may still return the old value. Without one it is stored at once.
void ProceduralMaterial::RouteInputValue(const std::string& name, const SubstanceValue& value)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetInputValue(this, name, value);
    else
        ApplyInputValue(name, value);
}

// ---------------------------------------------------------------------------------------------------
// Getters and setters

bool ProceduralMaterial::HasProceduralProperty(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    return FindInput(name) != nullptr;
}

bool ProceduralMaterial::GetProceduralBoolean(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    // The threshold separates the 1 and 0 that SetProceduralBoolean passes on; a stored value of
    // exactly 0.5 reads as false.
    return input != nullptr && input->value.scalar[0] > 0.5f;
}

float ProceduralMaterial::GetProceduralFloat(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    // An unknown name gives 0, which cannot be told from a stored 0; HasProceduralProperty makes
    // the difference.
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

// Returns all four scalars whatever the input's type, so components beyond the type's count carry
// no meaning.
Vector4f ProceduralMaterial::GetProceduralVector(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr ? Vector4f(input->value.scalar) : Vector4f(0, 0, 0, 0);
}

// Returns the position in the list, not the stored value. With entry values 10, 20, 30 and a
// stored 20 the result is 1. An unknown name or a value not in the list gives -1.
int ProceduralMaterial::GetProceduralEnum(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return -1;
    const int value = int(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return int(i);
    return -1;
}

Texture2D* ProceduralMaterial::GetProceduralTexture(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr && input->internalType == kSubstanceImage ? static_cast<Texture2D*>(input->value.texture)
                                                                       : nullptr;
}

void ProceduralMaterial::SetProceduralBoolean(const std::string& name, bool value)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    // An unknown name is dropped here, before anything is routed. The setters report nothing to
    // the caller in that case.
    if (FindInput(name) != nullptr)
        RouteInputValue(name, MakeValue(value ? 1.0f : 0.0f, 0, 0, 0));
}

void ProceduralMaterial::SetProceduralFloat(const std::string& name, float value)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    if (FindInput(name) != nullptr)
        RouteInputValue(name, MakeValue(value, 0, 0, 0));
}

void ProceduralMaterial::SetProceduralVector(const std::string& name, const Vector4f& value)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    if (FindInput(name) != nullptr)
        RouteInputValue(name, MakeValue(value.x, value.y, value.z, value.w));
}

// The counterpart of GetProceduralEnum: takes a position and routes the entry's value, so index 1
// of 10, 20, 30 routes 20. An index outside the list is ignored.
void ProceduralMaterial::SetProceduralEnum(const std::string& name, int index)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    if (input != nullptr && index >= 0 && size_t(index) < input->enumValues.size())
        RouteInputValue(name, MakeValue(float(input->enumValues[size_t(index)].value), 0, 0, 0));
}

// Walks the inputs instead of calling FindInput because it also needs the position among the
// texture inputs. This count has to agree with the one PushInputs and ApplyTextureInput make by
// internal type, or the texture would land on another input's entry.
void ProceduralMaterial::SetProceduralTexture(const std::string& name, Texture2D* texture)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    size_t textureInputs = 0;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.name == name)
        {
            if (input.type == kSubstancePropertyTexture && textureInputs < m_TextureInputs.size())
            {
                // The source is replaced immediately, under the lock, and ApplyTextureInput reads
                // its pixels from there. The routed value is what marks the input as changed.
                m_TextureInputs[textureInputs]->source = texture;
                SubstanceValue value;
                value.texture = texture;
                RouteInputValue(name, value);
            }
            // The search ends at the first input with the name, even if it is not a texture input
            // and nothing was set.
            return;
        }
        if (input.type == kSubstancePropertyTexture)
            ++textureInputs;
    }
}

// ---------------------------------------------------------------------------------------------------
// Cache flags and size

bool ProceduralMaterial::IsProceduralPropertyCached(const std::string& name)
{
    Mutex::AutoLock inputsLock(GetInputsMutex());
    const SubstanceInput* input = FindInput(name);
    return input != nullptr && (input->flags & kSubstanceInputCached) != 0;
}

void ProceduralMaterial::CacheProceduralProperty(const std::string& name, bool cached)
{
    // Flag words change under the inputs mutex, as the worker's pushes change them.
    Mutex::AutoLock inputsLock(GetInputsMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    // Caching does not mark the input as changed, so it causes no generation by itself. PushInputs
    // reads the flag and hints the input in later passes.
    if (cached)
        input->flags |= kSubstanceInputCached;
    else
        input->flags &= ~kSubstanceInputCached;
}

void ProceduralMaterial::ClearCache()
{
    {
        // The inner scope releases the mutex before the system is called. The flags are cleared
        // first, so the queued generation no longer hints these inputs as cached before the cache
        // is trimmed.
        Mutex::AutoLock inputsLock(GetInputsMutex());
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~kSubstanceInputCached;
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueGenerationThenTrimCache(this);
}

void ProceduralMaterial::SetCacheSize(int level)
{
    // Without substance data there is nowhere to keep the level, and the call has no effect.
    if (m_SubstanceData == nullptr)
        return;
    m_SubstanceData->cacheSizeLevel = level;
    static const int kGenerationLevels[] = {1, 2, 3, 3};
    // Levels 0 to 3 give 1, 2, 3 and 3. The unsigned cast turns a negative level into a large
    // number, so one comparison catches both ends and such levels give 0.
    m_SubstanceData->generationCacheLevel = unsigned(level) < 4 ? kGenerationLevels[level] : 0;
}

// ---------------------------------------------------------------------------------------------------
// Presets

std::string ProceduralMaterial::GetPreset()
{
    // Read under the inputs mutex, so a value the worker stores is never seen half written.
    Mutex::AutoLock inputsLock(GetInputsMutex());
    // Each element is written on a line of its own because SetPreset works line by line and would
    // not find inputs otherwise.
    std::string preset = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    preset += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    char number[64];
    for (const SubstanceInput& input : m_Inputs)
    {
        preset += " <presetinput identifier=\"" + input.name + "\"";
        // Written for the format only: SetPreset finds an input by its identifier and checks the
        // type, but never reads the uid.
        std::snprintf(number, sizeof number, " uid=\"%d\"", int(input.internalIdentifier));
        preset += number;
        std::snprintf(number, sizeof number, " type=\"%d\"", input.internalType);
        preset += number;
        preset += " value=\"";
        const int count = ComponentCount(input.internalType);
        for (int i = 0; i < count; ++i)
        {
            if (IsIntegerType(input.internalType))
                std::snprintf(number, sizeof number, "%d", int(input.value.scalar[i]));
            else
                std::snprintf(number, sizeof number, "%f", double(input.value.scalar[i]));
            // Six decimals are kept, so 0.1234567 is written as 0.123457 and does not come back
            // exactly. The buffer suffices even for the largest float, whose 39 digits, point,
            // decimals and sign take 47 characters.
            if (i > 0)
                preset += ",";
            preset += number;
        }
        preset += "\"/>\n";
    }
    preset += " </sbspreset>\n</sbspresets>\n";
    return preset;
}

// Returns false only when the first line lacks the expected format version. Lines that are
// malformed or do not fit this material are skipped silently, so true does not mean that a value
// was applied.
bool ProceduralMaterial::SetPreset(const std::string& preset)
{
    const size_t firstEnd = preset.find('\n');
    const std::string firstLine = preset.substr(0, firstEnd);
    if (firstLine.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    // A preset without a line break consists of its first line alone; start is then at the end and
    // the loop does not run.
    size_t start = firstEnd == std::string::npos ? preset.size() : firstEnd + 1;
    while (start < preset.size())
    {
        const size_t end = preset.find('\n', start);
        const std::string line = preset.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? preset.size() : end + 1;
        if (line.find("presetinput") == std::string::npos)
        {
            // Stops at the first closing tag, so only the first preset of a text with several is
            // applied.
            if (line.find("/sbspreset") != std::string::npos)
                break;
            continue;
        }
        const std::vector<std::string> identifier = ParseAttribute(line, "identifier");
        // The normal format and output size are not taken from a preset, though GetPreset writes
        // them if they are among the inputs.
        if (identifier.size() != 1 || identifier[0] == "$normalformat" || identifier[0] == "$outputsize")
            continue;
        // The type is copied out so that the input pointer is not used after the lock is released.
        // SetProceduralVector looks the name up again under its own lock.
        int internalType = 0;
        {
            Mutex::AutoLock inputsLock(GetInputsMutex());
            const SubstanceInput* input = FindInput(identifier[0]);
            if (input == nullptr)
                continue;
            internalType = input->internalType;
        }
        const std::vector<std::string> type = ParseAttribute(line, "type");
        if (type.size() != 1 || std::atoi(type[0].c_str()) != internalType || internalType == kSubstanceImage)
            continue;
        const std::vector<std::string> values = ParseAttribute(line, "value");
        // A line with the wrong number of values is skipped as a whole: "1,2" for a
        // three-component input changes nothing.
        if (int(values.size()) != ComponentCount(internalType))
            continue;
        float components[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < values.size(); ++i)
            components[i] = std::strtof(values[i].c_str(), nullptr);
        // The vector setter serves each numeric type, since ApplyInputValue stores only the
        // components the type has and rounds or clamps them there.
        SetProceduralVector(identifier[0], Vector4f(components));
    }
    // Called once after the last value has been routed, even if every line was skipped.
    RebuildTextures();
    return true;
}
