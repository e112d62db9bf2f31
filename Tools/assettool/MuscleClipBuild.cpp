// assettool: muscle clips of a description. The `muscle` record of an "object AnimationClip":
//   curves = [ { path = "Hips/Spine", attribute = "PositionX", keys = [ time value inslope outslope ... ] }
//              { parameter = "Speed", keys = [ ... ] }       a controller parameter the clip drives
//              { channel = 7, keys = [ ... ] } ]             an m_IndexArray slot (motion, root, goals, muscles)
//   dense = 30                     sampled at 30 frames a second from m_StartTime; streamed when absent
//   human = true                   a human clip (animation type 3); generic (2) otherwise
//   m_StartTime = 0  m_StopTime = 1  m_Level, m_CycleOffset, m_OrientationOffsetY   numbers
//   m_LoopBlend = true ... m_HeightFromFeet, m_Mirror                                  flags
//   m_StartX = { t = [ x y z ] q = [ x y z w ] s = [ x y z ] }  and m_LeftFootStartX, m_RightFootStartX,
//   m_MotionStartX, m_MotionStopX                                                      reference transforms
#include "Tools/assettool/MuscleClipBuild.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/MuscleClipCheck.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"
#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"
#include "Tools/assettool/DescriptionReading.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace
{
// SetMuscleClip takes one of these two as the clip's animation type; Build chooses by the `human`
// flag.
constexpr int kAnimationTypeGeneric = 2;
constexpr int kAnimationTypeHuman = 3;
// A dense clip larger than this many samples is refused: a typing slip in a rate would fill the disk.
constexpr double kMaxDenseSamples = 16.0 * 1024 * 1024;

// Each map ties a description key to the member it sets, so ReadField assigns through the member
// pointer and needs no branch per field. A number, flag or transform added to the constant needs
// just one more row here.
const std::map<std::string, float ClipMuscleConstant::*> kNumberFields = {
    {"m_StartTime", &ClipMuscleConstant::m_StartTime},
    {"m_StopTime", &ClipMuscleConstant::m_StopTime},
    {"m_OrientationOffsetY", &ClipMuscleConstant::m_OrientationOffsetY},
    {"m_Level", &ClipMuscleConstant::m_Level},
    {"m_CycleOffset", &ClipMuscleConstant::m_CycleOffset}};

const std::map<std::string, bool ClipMuscleConstant::*> kFlagFields = {
    {"m_Mirror", &ClipMuscleConstant::m_Mirror},
    {"m_LoopBlend", &ClipMuscleConstant::m_LoopBlend},
    {"m_LoopBlendOrientation", &ClipMuscleConstant::m_LoopBlendOrientation},
    {"m_LoopBlendPositionY", &ClipMuscleConstant::m_LoopBlendPositionY},
    {"m_LoopBlendPositionXZ", &ClipMuscleConstant::m_LoopBlendPositionXZ},
    {"m_KeepOriginalOrientation", &ClipMuscleConstant::m_KeepOriginalOrientation},
    {"m_KeepOriginalPositionY", &ClipMuscleConstant::m_KeepOriginalPositionY},
    {"m_KeepOriginalPositionXZ", &ClipMuscleConstant::m_KeepOriginalPositionXZ},
    {"m_HeightFromFeet", &ClipMuscleConstant::m_HeightFromFeet}};

const std::map<std::string, xform ClipMuscleConstant::*> kTransformFields = {
    {"m_StartX", &ClipMuscleConstant::m_StartX},
    {"m_LeftFootStartX", &ClipMuscleConstant::m_LeftFootStartX},
    {"m_RightFootStartX", &ClipMuscleConstant::m_RightFootStartX},
    {"m_MotionStartX", &ClipMuscleConstant::m_MotionStartX},
    {"m_MotionStopX", &ClipMuscleConstant::m_MotionStopX}};

// One record of `curves` as read. Its position in m_Curves is the curve's number everywhere else:
// in the binding, in the stream keys, as the column of the dense samples, in m_IndexArray and in
// the list of parameter curves. Reordering m_Curves after reading would break binding.m_Index.
struct CurveSource
{
    AnimationCurve curve;
    ValueConstant binding;
    int channel = -1;       // the m_IndexArray slot it drives, or -1
    bool parameter = false; // it drives the controller parameter its ID names
};

// One key of the stream: a segment of one curve starting at a frame's time.
struct StreamKey
{
    // Written to the stream as five words, the curve's number and then the coefficients, with the
    // constant term last.
    UInt32 curve;
    float coefficients[4];
};

// The stream is an array of 32-bit words holding both integers and floats, so a float goes in by
// its bit pattern and not by its value: 1.0f becomes 0x3F800000. memcpy does this without breaking
// the aliasing rules.
UInt32 FloatWord(float value)
{
    UInt32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// With the three higher terms at zero, the segment gives the same value however long it lasts.
StreamKey ConstantKey(UInt32 curve, float value)
{
    return StreamKey{curve, {0, 0, 0, value}};
}

// The constant's pointers must refer to memory that lives as long as the clip's blob, which the
// local vectors of Build do not; hence the copy into the arena.
template <class T> T* CopyToArena(RuntimeAllocator& arena, const std::vector<T>& elements)
{
    T* copy = ConstructRecords<T>(arena, elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        copy[i] = elements[i];
    return copy;
}

// Reads one muscle record and is then done with. Reading only gathers curves and settings; the
// streamed or dense data is made after the last field, because the fields may come in any order
// and dense sampling needs the final start and stop times.
class MuscleClipBuilder
{
public:
    MuscleClipBuilder(const std::string& sourceName, AnimationClip& clip) : m_Read(sourceName), m_Clip(clip) {}
    bool Build(const DescriptionValue& muscle);

private:
    bool ReadField(const DescriptionField& field, ClipMuscleConstant& constant);
    bool ReadCurves(const DescriptionValue& value);
    bool ReadCurve(const DescriptionValue& record);
    bool ReadKeys(const DescriptionValue& value, AnimationCurve& curve) const;
    bool ReadTransform(const DescriptionValue& value, const std::string& key, xform& out) const;
    // The stream: a first frame keying every curve, a segment per key pair, each curve held at its last
    // value after its last key, and a closing frame at +infinity.
    std::vector<UInt32> StreamWords();
    std::vector<float> DenseSamples(const ClipMuscleConstant& constant, float rate, SInt32& frames);

    DescriptionReader m_Read;
    AnimationClip& m_Clip;
    std::vector<CurveSource> m_Curves;
    bool m_Human = false;
    const DescriptionValue* m_Dense = nullptr;
};

// Keys are appended to whatever the curve already holds, and each time is compared with the
// curve's last key, not just with the previous group of this array.
bool MuscleClipBuilder::ReadKeys(const DescriptionValue& value, AnimationCurve& curve) const
{
    const char* expected = "keys: groups of four numbers (time, value, in-slope, out-slope) expected";
    if (value.kind != DescriptionValue::kArray || value.elements.empty() || value.elements.size() % 4 != 0)
        return m_Read.Fail(value.line, expected);
    for (size_t i = 0; i < value.elements.size(); i += 4)
    {
        float numbers[4];
        for (size_t n = 0; n < 4; ++n)
        {
            const DescriptionValue& element = value.elements[i + n];
            if (element.kind != DescriptionValue::kNumber)
                return m_Read.Fail(element.line, expected);
            // The checks below see the value as a float, as it will be stored. Times of 1.0 and
            // 1.00000001 both become 1.0f and are refused as not increasing.
            numbers[n] = float(element.real);
        }
        // An infinite slope is a step; a NaN would make every sample of its segment NaN.
        if (!std::isfinite(numbers[0]) || !std::isfinite(numbers[1]) || std::isnan(numbers[2]) || std::isnan(numbers[3]))
            return m_Read.Fail(value.line, "keys: times and values must be finite, slopes numbers");
        // Equal times are refused too. Every segment therefore has a length above zero, and a
        // curve has no more than one key of its own at any time, which StreamWords needs when it
        // groups keys by time.
        if (curve.GetKeyCount() > 0 && !(numbers[0] > curve.GetKey(curve.GetKeyCount() - 1).time))
            return m_Read.Fail(value.line, "keys: times must increase");
        curve.AddKey(Keyframe{numbers[0], numbers[1], numbers[2], numbers[3]});
    }
    return true;
}

bool MuscleClipBuilder::ReadCurve(const DescriptionValue& record)
{
    CurveSource source;
    source.binding.m_Type = kFloatType;
    // This is the position the push_back at the end will give the curve, so nothing may be added
    // to m_Curves in between.
    source.binding.m_Index = UInt32(m_Curves.size());
    std::string path, attribute, parameter;
    bool hasPath = false, hasAttribute = false, hasParameter = false, hasKeys = false;
    for (const DescriptionField& field : record.fields)
    {
        // In the channel case the comma runs two assignments: ok takes Integer's result first,
        // then the slot is stored. The range given to Integer keeps the slot inside m_IndexArray,
        // which Build indexes without a further check.
        SInt64 channel = 0;
        bool ok = true;
        if (field.name == "path")
            ok = hasPath = m_Read.Text(field.value, "path", path);
        else if (field.name == "attribute")
            ok = hasAttribute = m_Read.Text(field.value, "attribute", attribute);
        else if (field.name == "parameter")
            ok = hasParameter = m_Read.Text(field.value, "parameter", parameter);
        else if (field.name == "channel")
            ok = m_Read.Integer(field.value, "channel", 0, ClipMuscleConstant::kIndexCount - 1, channel),
            source.channel = int(channel);
        else if (field.name == "keys")
            ok = hasKeys = ReadKeys(field.value, source.curve);
        else
            ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a curve key");
        if (!ok)
            return false;
    }
    // A path and an attribute count as one kind together, so a path with a parameter makes 2 and
    // is refused. A path without its attribute makes 1 and passes the count, which is why the
    // second test is needed.
    const int kinds = int(hasPath || hasAttribute) + int(hasParameter) + int(source.channel >= 0);
    if (kinds != 1 || hasPath != hasAttribute)
        return m_Read.Fail(record.line, "a curve drives one thing: a path with an attribute, a parameter or a channel");
    if (!hasKeys)
        return m_Read.Fail(record.line, "a curve needs its keys");
    if (hasPath)
    {
        // The search walks the named constants from PositionX to ScaleZ and relies on their
        // numbers being consecutive. Ending past ScaleZ means that no name matched.
        int position = kNamedConstantPositionX;
        while (position <= kNamedConstantScaleZ && attribute != GetNamedConstant(position).name)
            ++position;
        if (position > kNamedConstantScaleZ)
            return m_Read.Fail(record.line, "'" + attribute + "' is not a transform attribute (PositionX ... ScaleZ)");
        // A transform curve is named by two values, the attribute's constant ID and the hash of
        // the path. A parameter curve below sets just m_ID, from the hash of its name.
        source.binding.m_ID = UInt32(GetNamedConstantID(position));
        source.binding.m_TypeID = UInt32(StringToHash(path.c_str()));
    }
    if (hasParameter)
    {
        source.binding.m_ID = UInt32(StringToHash(parameter.c_str()));
        source.parameter = true;
    }
    // Channels are compared by slot, other curves by the pair of IDs, so PositionX and PositionY
    // of one path can stand together but PositionX twice cannot. Since the IDs are hashes, two
    // different names with the same hash are refused as well: nothing in the binding could tell
    // them apart.
    for (const CurveSource& other : m_Curves)
        if ((source.channel >= 0 && other.channel == source.channel) ||
            (source.channel < 0 && other.channel < 0 && other.binding.m_ID == source.binding.m_ID &&
             other.binding.m_TypeID == source.binding.m_TypeID))
            return m_Read.Fail(record.line, "two curves drive the same value");
    m_Curves.push_back(source);
    return true;
}

// Stops at the first bad record. Curves are added to those already read, so their numbers go on
// from m_Curves.size().
bool MuscleClipBuilder::ReadCurves(const DescriptionValue& value)
{
    std::vector<const DescriptionValue*> records;
    if (!m_Read.Records(value, "curves", records))
        return false;
    for (const DescriptionValue* record : records)
        if (!ReadCurve(*record))
            return false;
    return true;
}

// A part left out keeps the value the transform already has. Numbers is given the address of x and
// fills the components from there, which depends on x, y, z (and w) lying next to each other in
// memory.
bool MuscleClipBuilder::ReadTransform(const DescriptionValue& value, const std::string& key, xform& out) const
{
    if (value.kind != DescriptionValue::kRecord)
        return m_Read.Fail(value.line, key + ": a record { t = [ ] q = [ ] s = [ ] } expected");
    for (const DescriptionField& field : value.fields)
    {
        bool ok = true;
        if (field.name == "t")
            ok = m_Read.Numbers(field.value, "t", 3, &out.t.x);
        else if (field.name == "q")
            ok = m_Read.Numbers(field.value, "q", 4, &out.q.x);
        else if (field.name == "s")
            ok = m_Read.Numbers(field.value, "s", 3, &out.s.x);
        else
            ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a transform key");
        if (!ok)
            return false;
    }
    return true;
}

// Numbers, flags and reference transforms go straight into the constant in the arena, while
// curves, `human` and `dense` are kept in the builder until Build needs them. A name found nowhere
// is an error, so a misspelt key is not silently dropped.
bool MuscleClipBuilder::ReadField(const DescriptionField& field, ClipMuscleConstant& constant)
{
    const auto number = kNumberFields.find(field.name);
    const auto flag = kFlagFields.find(field.name);
    const auto transform = kTransformFields.find(field.name);
    double real = 0;
    if (number != kNumberFields.end())
    {
        if (!m_Read.Number(field.value, field.name.c_str(), real))
            return false;
        if (!std::isfinite(real))
            return m_Read.Fail(field.value.line, field.name + ": a finite number expected");
        constant.*(number->second) = float(real);
        return true;
    }
    if (flag != kFlagFields.end())
        return m_Read.Bool(field.value, field.name.c_str(), constant.*(flag->second));
    if (transform != kTransformFields.end())
        return ReadTransform(field.value, field.name, constant.*(transform->second));
    if (field.name == "curves")
        return ReadCurves(field.value);
    if (field.name == "human")
        return m_Read.Bool(field.value, "human", m_Human);
    if (field.name == "dense")
    {
        // The value itself is kept, not just the rate, so that Build can name its line if the
        // samples turn out too many. The pointer refers into the description, which must outlive
        // the builder.
        m_Dense = &field.value;
        return m_Read.Number(field.value, "dense", real) &&
               (real > 0 || m_Read.Fail(field.value.line, "dense: a sample rate above 0 expected"));
    }
    return m_Read.Fail(field.value.line, "'" + field.name + "' is not a muscle clip key");
}

// Each frame is written as its time, its number of keys and five words per key. One curve with
// keys at 0 and 1 gives frames at 0, 1 and infinity with one key each, so 3 * (2 + 5) = 21 words.
std::vector<UInt32> MuscleClipBuilder::StreamWords()
{
    // The closing frame below takes its key from curve 0, so there has to be one.
    if (m_Curves.empty())
        return {};
    float first = std::numeric_limits<float>::infinity();
    for (const CurveSource& source : m_Curves)
        first = std::min(first, source.curve.GetKey(0).time);
    // The map puts the frames in order of time, whichever curve they came from, and joins keys of
    // different curves at the same time into one frame. Infinity sorts after every finite time, so
    // the closing frame comes out last.
    std::map<float, std::vector<StreamKey>> frames;
    for (UInt32 c = 0; c < m_Curves.size(); ++c)
    {
        const AnimationCurve& curve = m_Curves[c].curve;
        const int count = curve.GetKeyCount();
        // Before its first key, and throughout a curve of one key, the curve holds its first value.
        if (count == 1 || curve.GetKey(0).time > first)
            frames[first].push_back(ConstantKey(c, curve.GetKey(0).value));
        // A curve with keys at 0.5 and 1, in a clip whose first key is at 0, has a constant key at
        // 0 from above, its cubic at 0.5 and a constant at 1. A curve of one key does not enter
        // this loop.
        for (int i = 0; i + 1 < count; ++i)
        {
            AnimationCurve::Cache cache;
            curve.CalculateSegmentCache(cache, i, i + 1, 0);
            frames[curve.GetKey(i).time].push_back(
                StreamKey{c, {cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3]}});
        }
        // Without this key the cubic of the last segment would run on past its end. A curve of one
        // key already has its constant in the first frame, and a second one would key it twice
        // there.
        if (count > 1)
            frames[curve.GetKey(count - 1).time].push_back(ConstantKey(c, curve.GetKey(count - 1).value));
    }
    // The closing frame repeats the value curve 0 already holds, so it changes nothing in the
    // motion.
    const AnimationCurve& closing = m_Curves[0].curve;
    frames[std::numeric_limits<float>::infinity()].push_back(
        ConstantKey(0, closing.GetKey(closing.GetKeyCount() - 1).value));

    std::vector<UInt32> words;
    for (const auto& frame : frames)
    {
        words.push_back(FloatWord(frame.first));
        words.push_back(UInt32(frame.second.size()));
        for (const StreamKey& key : frame.second)
        {
            words.push_back(key.curve);
            for (float coefficient : key.coefficients)
                words.push_back(FloatWord(coefficient));
        }
    }
    return words;
}

// Samples are stored frame by frame, so curve c at frame f is at f * m_Curves.size() + c. A frame
// count of -1 tells Build that there would be too many samples; without curves the count is left
// as it was.
std::vector<float> MuscleClipBuilder::DenseSamples(const ClipMuscleConstant& constant, float rate, SInt32& frames)
{
    // From 0 to 1 at 30 a second, the count is ceil(30 - 0.0001) + 1 = 31 and the last frame falls
    // on 1. A stop time of 1.01 gives 32, the last at about 1.033. The small subtraction keeps a
    // rounding error such as 30.00001 from adding a frame, and a clip of no length still gets one.
    const double span = double(constant.m_StopTime) - constant.m_StartTime;
    // Enough frames that the last lies at or after the stop time.
    const double count = std::ceil(span * rate - 1e-4) + 1;
    if (m_Curves.empty())
        return {};
    // Compared as doubles, before the cast to SInt32 below, so that an enormous rate is refused
    // here and does not overflow the integer.
    if (count * double(m_Curves.size()) > kMaxDenseSamples)
    {
        frames = -1;
        return {};
    }
    frames = SInt32(count);
    std::vector<float> samples;
    samples.reserve(size_t(frames) * m_Curves.size());
    for (SInt32 f = 0; f < frames; ++f)
    {
        // Worked out from the frame number each time; adding 1 / rate over and over would let the
        // rounding error grow along the clip.
        const float time = constant.m_StartTime + float(f) / rate;
        for (CurveSource& source : m_Curves)
            samples.push_back(source.curve.Evaluate(time));
    }
    return samples;
}

// Everything is built in the clip's own arena, but the clip is handed the constant only by
// SetMuscleClip at the end. A failure before that returns false without calling it.
bool MuscleClipBuilder::Build(const DescriptionValue& muscle)
{
    if (muscle.kind != DescriptionValue::kRecord)
        return m_Read.Fail(muscle.line, "muscle: a record expected");
    RuntimeAllocator& arena = m_Clip.GetMuscleClipBlobArena();
    ClipMuscleConstant* constant = ConstructRecords<ClipMuscleConstant>(arena, 1);
    for (const DescriptionField& field : muscle.fields)
        if (!ReadField(field, *constant))
            return false;
    // Tested after all fields, since either time may come first or be left out. Equal times pass;
    // the negated form also refuses a NaN.
    if (!(constant->m_StartTime <= constant->m_StopTime))
        return m_Read.Fail(muscle.line, "m_StopTime must not come before m_StartTime");

    Clip* curves = ConstructRecords<Clip>(arena, 1);
    const UInt32 curveCount = UInt32(m_Curves.size());
    // Only one of the two forms is filled. The other stays as ConstructRecords made it.
    if (m_Dense != nullptr)
    {
        DenseClip& dense = curves->m_DenseClip;
        dense.m_SampleRate = float(m_Dense->real);
        dense.m_BeginTime = constant->m_StartTime;
        // The frame count is set through the reference argument, and its sign must be looked at
        // before the samples are used.
        const std::vector<float> samples = DenseSamples(*constant, dense.m_SampleRate, dense.m_FrameCount);
        if (dense.m_FrameCount < 0)
            return m_Read.Fail(m_Dense->line, "dense: more samples than a clip may hold");
        dense.m_CurveCount = curveCount;
        dense.m_SampleArraySize = UInt32(samples.size());
        dense.m_SampleArray.Reset(CopyToArena(arena, samples));
    }
    else
    {
        const std::vector<UInt32> words = StreamWords();
        // The size counts 32-bit words, not bytes.
        curves->m_StreamedClip.dataSize = UInt32(words.size());
        curves->m_StreamedClip.data.Reset(CopyToArena(arena, words));
        curves->m_StreamedClip.curveCount = curveCount;
    }

    std::vector<ValueConstant> binding;
    std::vector<SInt32> parameterCurves;
    // Bindings are pushed in curve order, so entry c of the value array describes curve c of the
    // stream or of the samples. Slots and parameters refer to a curve by that same number.
    for (UInt32 c = 0; c < curveCount; ++c)
    {
        binding.push_back(m_Curves[c].binding);
        if (m_Curves[c].channel >= 0)
            constant->m_IndexArray[m_Curves[c].channel] = SInt32(c);
        if (m_Curves[c].parameter)
            parameterCurves.push_back(SInt32(c));
    }
    ValueArrayConstant* values = ConstructRecords<ValueArrayConstant>(arena, 1);
    values->m_Count = curveCount;
    values->m_ValueArray.Reset(CopyToArena(arena, binding));
    curves->m_Binding.Reset(values);
    constant->m_Clip.Reset(curves);
    constant->m_AdditionalCurveIndexCount = UInt32(parameterCurves.size());
    constant->m_AdditionalCurveIndexArray.Reset(CopyToArena(arena, parameterCurves));

    // The check needs the finished constant, so it comes after the last pointer and count are set
    // and before the clip receives anything.
    EngineString problem;
    if (!CheckMuscleClip(*constant, problem))
        return m_Read.Fail(muscle.line, std::string("the muscle clip is not usable: ") + problem.c_str());
    // The constant is written out just to learn its size in the blob: the image is dropped, and
    // the clip gets the constant in the arena together with that size.
    BlobWrite::container_type image;
    BlobWrite writer(image, 0, -2);
    writer.Transfer(*constant, "m_MuscleClip");
    m_Clip.SetMuscleClip(constant, UInt32(image.size()), m_Human ? kAnimationTypeHuman : kAnimationTypeGeneric);
    return true;
}
} // namespace

bool BuildMuscleClipFromDescription(const DescriptionValue& muscle, const std::string& sourceName, AnimationClip& clip)
{
    // A new builder for each call, so no curves or settings carry over from one clip to the next.
    MuscleClipBuilder builder(sourceName, clip);
    return builder.Build(muscle);
}
