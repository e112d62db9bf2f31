// The queries against a reference renderer: Mesa (surfaceless EGL) draws the walls of random room scenes
// into depth at 128 x 128 with the camera's matrix and counts, for each box, the samples that pass
// (GL_ANY_SAMPLES_PASSED). Every object of the data with samples must be listed, in modes 1 to 4 and in
// both forms, and every dynamic box with samples must pass the occlusion buffer's test: the culling never
// hides what a camera would see. A box's depth-test rectangle covers every pixel Mesa rasterises for it.
// Each failure names its seed.

#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Platform/OcclusionKit/OcclusionScreenProjection.h"
#include "Platform/OcclusionKit/OcclusionVectorForm.h"
#include "Platform/OcclusionKit/Tests/WalledRoomsFixture.h"
#include "Runtime/Testing/SurfacelessGLContext.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

// Has to come before the GL headers: glext.h declares the framebuffer and query functions used
// below only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Also the resolution of the depth-test rectangle: the last test compares Mesa's pixel coordinates
// with it unscaled, so the two sizes must stay equal.
const int kReferenceSize = 128;
// Needs to stay above 3.1, the longest random box (2.5) plus the 0.3 clearance at both ends, or
// RandomBoxIn's range turns inside out.
const float kRoomSize = 8.0f;
const int kRoomCounts[3] = {4, 1, 2}; // the walls then lie on the cell tree's midpoints

struct Box
{
    // World space. The same corners go to Mesa as vertices and to the occlusion calls as three
    // floats each.
    glm::vec3 minimum, maximum;
};

// Draws into a 128 x 128 framebuffer of its own, colour and depth.
class ReferenceRenderer
{
public:
    // Needs a current GL context, so the tests check theirs first. The framebuffer stays bound and
    // the viewport set from here on; later draws and reads rely on both without binding again.
    ReferenceRenderer()
    {
        glGenFramebuffers(1, &m_Framebuffer);
        glGenRenderbuffers(2, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kReferenceSize, kReferenceSize);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kReferenceSize, kReferenceSize);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        // Kept rather than asserted, since a constructor cannot end the test; each test checks
        // Complete() before it draws.
        m_Complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // There is no window surface for the viewport to take its size from, so it is set by hand.
        glViewport(0, 0, kReferenceSize, kReferenceSize);
        glGenQueries(1, &m_Query);
    }
    // Runs while the context is still current: the renderer is a local of the test body, the
    // context a member of the fixture that outlives it.
    ~ReferenceRenderer()
    {
        glDeleteQueries(1, &m_Query);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, m_Renderbuffers);
        glDeleteFramebuffers(1, &m_Framebuffer);
    }
    bool Complete() const { return m_Complete; }

    // The camera's column-major world-to-clip matrix; colour and depth cleared, depth testing on.
    void Begin(const glm::mat4& worldToClip)
    {
        // The projection matrix holds the whole world-to-clip transform and the modelview stays
        // identity, so vertices are given in world coordinates.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(glm::value_ptr(worldToClip));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        // glClear obeys the colour and depth write masks, so this depends on BoxSeen having
        // switched them back on.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // A sample at exactly a wall's depth counts as hidden. The random boxes keep 0.3 clear of
        // the walls, so no result hangs on such a tie.
        glDepthFunc(GL_LESS);
        // DrawFace winds the minimum and maximum sides the same way, so one of them always faces
        // inward, and walls are looked at from inside their rooms. With culling on, some would
        // vanish.
        glDisable(GL_CULL_FACE);
    }

    // One face of a box: the axis it faces along and its side (0 the minimum, 1 the maximum).
    static void DrawFace(const Box& box, int axis, int side)
    {
        // The two axes the face spans, in cyclic order: for axis 1 (y), s is 2 (z) and t is 0 (x).
        const int s = (axis + 1) % 3, t = (axis + 2) % 3;
        // Corners in order round the edge; swapping two neighbours would make a crossed quad that
        // leaves part of the face uncovered.
        const int pairs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        glBegin(GL_QUADS);
        for (const auto& pair : pairs)
        {
            glm::vec3 corner;
            corner[axis] = side ? box.maximum[axis] : box.minimum[axis];
            corner[s] = pair[0] ? box.maximum[s] : box.minimum[s];
            corner[t] = pair[1] ? box.maximum[t] : box.minimum[t];
            glVertex3f(corner.x, corner.y, corner.z);
        }
        glEnd();
    }

    // Draws the far faces too, so a box around the camera still gives samples. The walled rooms
    // test uses this to draw rooms as walls seen from inside.
    static void DrawBox(const Box& box)
    {
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
                DrawFace(box, axis, side);
    }

    // Whether any sample of the box passes the depth drawn so far; the box writes nothing.
    bool BoxSeen(const Box& box)
    {
        // With both masks off the depth keeps the walls alone, so boxes do not hide one another
        // and the order they are asked about does not matter.
        glDepthMask(GL_FALSE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glBeginQuery(GL_ANY_SAMPLES_PASSED, m_Query);
        DrawBox(box);
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        // Restored at once, because the next Begin could not clear the buffers with the masks off.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLuint any = 0;
        // Asking for GL_QUERY_RESULT waits until the count is finished, so the answer is final.
        glGetQueryObjectuiv(m_Query, GL_QUERY_RESULT, &any);
        return any != 0;
    }

    // The pixels (x, y from the lower left) the box covers, drawn alone.
    std::vector<std::pair<int, int>> BoxPixels(const Box& box)
    {
        // Uses the matrix and the zero clear colour left by the last Begin, so Begin has to come
        // first for each camera.
        glClear(GL_COLOR_BUFFER_BIT);
        // Without the depth test neither earlier drawing nor the box's own near faces can remove a
        // pixel, and no depth is written.
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        DrawBox(box);
        glEnable(GL_DEPTH_TEST);
        std::vector<unsigned char> rgba(kReferenceSize * kReferenceSize * 4);
        glReadPixels(0, 0, kReferenceSize, kReferenceSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::pair<int, int>> pixels;
        // glReadPixels returns the bottom row first, so y counts upwards. The red byte of pixel
        // (2, 1) is at (1 * 128 + 2) * 4 = 520, and white drawn over a zero clear makes it
        // non-zero.
        for (int y = 0; y < kReferenceSize; ++y)
            for (int x = 0; x < kReferenceSize; ++x)
                if (rgba[size_t(y * kReferenceSize + x) * 4] != 0)
                    pixels.push_back({x, y});
        return pixels;
    }

private:
    // Renderbuffer 0 holds the colour, 1 the depth.
    GLuint m_Framebuffer = 0, m_Renderbuffers[2] = {0, 0}, m_Query = 0;
    bool m_Complete = false;
};

// Memory that CreateOcclusionQuery builds a query in. It must outlive that query; a test reuses
// one block for its data sets in turn, each new query taking the place of the last.
struct alignas(16) ReferenceQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

// A grid of rooms with random doorways (openings, open and closed doors), three objects of the data and
// two dynamic boxes a room, all clear of the walls.
struct RoomScene
{
    // What the writer bakes. The lists below keep the same scene for Mesa; the dynamic boxes are
    // in those alone, so the baked data knows nothing of them.
    OcclusionWriterScene rooms;
    std::vector<Box> roomBoxes, objects, dynamicBoxes;
    // Indexed by the door number written into the doorway, which is also the number the test
    // passes to SetPortalState.
    std::vector<bool> doorOpen;
    // For each room and face (axis * 2 + side), whether a passable doorway fills it.
    std::vector<std::array<bool, 6>> openFaces;

    // Every choice is drawn from the one generator in a fixed order, so a seed brings back the
    // same scene. Adding, removing or moving a draw changes the scene of every seed and the
    // cameras drawn after it.
    explicit RoomScene(std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int z = 0; z < kRoomCounts[2]; ++z)
            for (int y = 0; y < kRoomCounts[1]; ++y)
                for (int x = 0; x < kRoomCounts[0]; ++x)
                {
                    const glm::vec3 low(x * kRoomSize, y * kRoomSize, z * kRoomSize);
                    roomBoxes.push_back({low, low + glm::vec3(kRoomSize)});
                    rooms.rooms.push_back({{low.x, low.y, low.z}, {low.x + kRoomSize, low.y + kRoomSize, low.z + kRoomSize}});
                }
        openFaces.assign(roomBoxes.size(), {false, false, false, false, false, false});
        // Rooms were added with x running fastest, then y, then z, so a step along an axis moves
        // the index by 1, 4 or 4 for a 4 by 1 by 2 grid.
        const int strides[3] = {1, kRoomCounts[0], kRoomCounts[0] * kRoomCounts[1]};
        for (int room = 0; room < int(roomBoxes.size()); ++room)
        {
            // The index taken apart again: room 6 gives x = 6 % 4 = 2, y = 6 / 4 % 1 = 0 and z = 6
            // / 4 = 1.
            const int cell[3] = {room % kRoomCounts[0], room / kRoomCounts[0] % kRoomCounts[1],
                                 room / (kRoomCounts[0] * kRoomCounts[1])};
            for (int axis = 0; axis < 3; ++axis)
            {
                // Looking only towards the next room along each axis visits each neighbouring pair
                // once. About three in ten pairs stay solid wall, and the grid's outer side never
                // gets a doorway.
                if (cell[axis] + 1 >= kRoomCounts[axis] || unit(random) < 0.3f)
                    continue;
                const int neighbour = room + strides[axis];
                // -1 marks a plain opening, which is passable and has no state to set.
                int door = -1;
                bool passable = true;
                if (unit(random) < 0.5f)
                {
                    // Taken before the push, so the number is the position the door's state is
                    // about to have in doorOpen.
                    door = int(doorOpen.size());
                    doorOpen.push_back(unit(random) < 0.5f);
                    passable = doorOpen.back();
                }
                // A closed door is still written as a doorway; the portal state set at query time
                // is what shuts it, while Mesa gets a wall there.
                rooms.doorways.push_back({room, neighbour, door});
                // The shared wall is the maximum face of this room and the minimum face of the
                // neighbour. Both are marked, since DrawWalls goes room by room and an unmarked
                // one would still block the opening.
                openFaces[size_t(room)][size_t(axis * 2 + 1)] = passable;
                openFaces[size_t(neighbour)][size_t(axis * 2)] = passable;
            }
            for (int i = 0; i < 5; ++i)
            {
                const Box box = RandomBoxIn(roomBoxes[size_t(room)], random);
                if (i < 3)
                {
                    objects.push_back(box);
                    rooms.objects.push_back({{box.minimum.x, box.minimum.y, box.minimum.z},
                                             {box.maximum.x, box.maximum.y, box.maximum.z}});
                    // The user index is the object's position in objects, so the indices a query
                    // lists can be compared directly with Mesa's answers.
                    rooms.objectUserIndices.push_back(uint32_t(objects.size() - 1));
                }
                else
                    dynamicBoxes.push_back(box);
            }
        }
        rooms.objectBounds = true;
        rooms.portals = true;
    }

    // The minimum is drawn from the range that keeps the whole box inside: in a room from 0 to 8
    // with extent 2, it lies between 0.3 and 5.7 and the maximum ends at 7.7 or less.
    static Box RandomBoxIn(const Box& room, std::mt19937& random)
    {
        std::uniform_real_distribution<float> size(0.2f, 2.5f), unit(0.0f, 1.0f);
        Box box;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float extent = size(random);
            const float low = room.minimum[axis] + 0.3f, high = room.maximum[axis] - 0.3f - extent;
            box.minimum[axis] = low + (high - low) * unit(random);
            box.maximum[axis] = box.minimum[axis] + extent;
        }
        return box;
    }

    // Every room face that no passable doorway fills.
    void DrawWalls() const
    {
        // Face numbers unpack as axis = face / 2 and side = face % 2, so face 5 is the maximum z
        // side. A solid wall between two rooms is drawn twice in the same plane, which changes no
        // depth.
        for (size_t room = 0; room < roomBoxes.size(); ++room)
            for (int face = 0; face < 6; ++face)
                if (!openFaces[room][size_t(face)])
                    ReferenceRenderer::DrawFace(roomBoxes[room], face / 2, face % 2);
    }
};

struct ReferenceCamera
{
    // Mesa and the occlusion camera are given these same sixteen floats, so a difference in the
    // results cannot come from the matrix.
    glm::mat4 worldToClip;
    glm::vec3 position;
};

// A camera well inside a random room, looking a random way with a random field of view.
ReferenceCamera RandomCameraIn(const RoomScene& scene, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Box& room = scene.roomBoxes[size_t(random() % scene.roomBoxes.size())];
    ReferenceCamera camera;
    // Stays 1 unit from each wall, 1 to 7 in a room from 0 to 8. The near plane at 0.1 therefore
    // cannot cut through a wall and let Mesa see past it.
    for (int axis = 0; axis < 3; ++axis)
        camera.position[axis] = room.minimum[axis] + 1.0f + (kRoomSize - 2.0f) * unit(random);
    // Pitch stays within half a radian of level, so the direction is never parallel to the up
    // vector, where lookAt breaks down.
    const float yaw = 6.2831853f * unit(random), pitch = unit(random) - 0.5f;
    const glm::vec3 direction(std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw));
    const float fieldOfView = glm::radians(50.0f + 50.0f * unit(random));
    // Aspect 1 suits the square framebuffer. The far plane at 100 lies beyond the scene's diagonal
    // of about 37, so it clips nothing.
    camera.worldToClip = glm::perspective(fieldOfView, 1.0f, 0.1f, 100.0f) *
                         glm::lookAt(camera.position, camera.position + direction, glm::vec3(0, 1, 0));
    return camera;
}

class OcclusionMesaReference : public ::testing::Test
{
protected:
    // Made before each test body and destroyed after it, so GL objects owned by the body's locals
    // are deleted in time.
    SurfacelessGLContext m_Context;
};

// The check goes one way: a query may list more than Mesa sees, but never less. Mesa's answers are
// taken once per view, then held against four modes in two forms, with the same query reused
// throughout a seed.
TEST_F(OcclusionMesaReference, NothingMesaSeesIsCulledInAnyModeOrForm)
{
    ASSERT_TRUE(m_Context.IsCurrent()) << "no surfaceless EGL context with desktop OpenGL (Mesa)";
    ReferenceRenderer renderer;
    ASSERT_TRUE(renderer.Complete());
    std::unique_ptr<ReferenceQueryBlock> block(new ReferenceQueryBlock);
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    int hidden = 0, seen = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed)
    {
        // Makes both the scene and its cameras, so the seed in a failure message is enough to
        // replay it.
        std::mt19937 random(seed);
        const RoomScene scene(random);
        std::string error;
        const std::vector<unsigned char> bytes = WriteOcclusionData(scene.rooms, error);
        ASSERT_FALSE(bytes.empty()) << "seed " << seed << ": " << error;
        OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
        ASSERT_NE(data, nullptr) << "seed " << seed;
        OcclusionQuery* query = CreateOcclusionQuery(block->bytes, data);
        // One bit a door, so one word is enough: the grid has 6 neighbouring pairs along x and 4
        // along z, at most 10 doors. A larger grid may need more words.
        uint32_t stateWords[1];
        PortalStateBits states;
        InitPortalStateBits(&states, stateWords, sizeof(stateWords), false);
        for (size_t door = 0; door < scene.doorOpen.size(); ++door)
            SetPortalState(&states, uint32_t(door), scene.doorOpen[door]);
        SetQueryPortalStates(query, &states);
        for (int view = 0; view < 4; ++view)
        {
            const ReferenceCamera reference = RandomCameraIn(scene, random);
            renderer.Begin(reference.worldToClip);
            scene.DrawWalls();
            // The walls are in the depth buffer by now, and BoxSeen must come after them or every
            // box in view would count as seen.
            std::vector<bool> objectSeen, dynamicSeen;
            for (const Box& box : scene.objects)
                objectSeen.push_back(renderer.BoxSeen(box));
            for (const Box& box : scene.dynamicBoxes)
                dynamicSeen.push_back(renderer.BoxSeen(box));
            OcclusionCamera camera;
            InitOcclusionCamera(&camera);
            SetOcclusionCamera(&camera, glm::value_ptr(reference.worldToClip), glm::value_ptr(reference.position), 1, 0);
            for (uint32_t mode : {1u, 2u, 3u, 4u})
                for (bool scalar : {true, false})
                {
                    ForceOcclusionScalarForm(scalar);
                    // Room for every object, because a query that fails lists them all.
                    std::vector<int32_t> items(scene.objects.size());
                    OcclusionIndexList list;
                    InitOcclusionIndexList(&list, items.data(), int32_t(items.size()));
                    // Reset for each run, so that the box tests below cannot be answered by what
                    // an earlier mode or form left behind.
                    InitOcclusionBuffer(buffer);
                    SetQueryOcclusionBuffer(query, buffer);
                    // The status is not checked, only printed: a failing query lists everything,
                    // which hides nothing. The hidden count at the end catches the case where
                    // every query does that.
                    const int status = RunOcclusionQuery(query, mode, &list, nullptr, &camera);
                    const std::vector<int32_t> listed(items.begin(), items.begin() + list.count);
                    for (size_t object = 0; object < scene.objects.size(); ++object)
                    {
                        const bool isListed = std::find(listed.begin(), listed.end(), int32_t(object)) != listed.end();
                        EXPECT_TRUE(isListed || !objectSeen[object])
                            << "seed " << seed << " view " << view << " mode " << mode << " scalar " << scalar
                            << " status " << status << ": object " << object << " is seen but not listed";
                        // Counts an object when the query leaves it out and Mesa agrees, whether a
                        // wall hides it or it is out of view.
                        hidden += !isListed && !objectSeen[object];
                    }
                    // The buffer may pass a box that Mesa finds hidden; failing one that Mesa sees
                    // is the error.
                    for (size_t box = 0; box < scene.dynamicBoxes.size(); ++box)
                    {
                        const Box& b = scene.dynamicBoxes[box];
                        EXPECT_TRUE(!dynamicSeen[box] || TestBoxAgainstOcclusionBuffer(buffer, glm::value_ptr(b.minimum),
                                                                                       glm::value_ptr(b.maximum)))
                            << "seed " << seed << " view " << view << " mode " << mode << " scalar " << scalar
                            << ": dynamic box " << box << " is seen but fails the buffer";
                    }
                    SetQueryOcclusionBuffer(query, nullptr);
                }
            seen += int(std::count(objectSeen.begin(), objectSeen.end(), true));
        }
        // The setting is not tied to a query, so it is put back for whatever runs next. The loop
        // already ends on false; this keeps it so if the order changes.
        ForceOcclusionScalarForm(false);
        FreeOcclusionData(data, nullptr);
    }
    // The scenes hide some objects from the queries and show others to Mesa.
    EXPECT_GT(hidden, 0);
    // Without seen objects the check above would hold for an empty list as well.
    EXPECT_GT(seen, 0);
}

// The walled rooms in each bake and mode that can cull by it: the cube is listed exactly when Mesa sees
// it, from the west room (the wall hides it), from the east room and from the west room again. A mode
// that does not cull lists it through the wall.
TEST_F(OcclusionMesaReference, ACubeBehindAWallIsListedExactlyWhenMesaSeesIt)
{
    ASSERT_TRUE(m_Context.IsCurrent()) << "no surfaceless EGL context with desktop OpenGL (Mesa)";
    ReferenceRenderer renderer;
    ASSERT_TRUE(renderer.Complete());
    // Two rooms that meet at x = 10. Mesa's walls come from these numbers, so they must match the
    // rooms BakeWalledRooms bakes.
    const Box rooms[2] = {{glm::vec3(0, 0, 0), glm::vec3(10, 4, 10)},
                          {glm::vec3(10, 0, 0), glm::vec3(20, 4, 10)}};
    const Box cube = {glm::make_vec3(occlusiontest::kWalledCubeMinimum),
                      glm::make_vec3(occlusiontest::kWalledCubeMaximum)};
    std::unique_ptr<ReferenceQueryBlock> block(new ReferenceQueryBlock);
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    for (const occlusiontest::WalledRoomsBake& bake : occlusiontest::kWalledRoomsBakes)
    {
        std::string error;
        const std::vector<unsigned char> bytes = occlusiontest::BakeWalledRooms(bake, error);
        ASSERT_FALSE(bytes.empty()) << error;
        OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
        ASSERT_NE(data, nullptr) << bake.keywords;
        OcclusionQuery* query = CreateOcclusionQuery(block->bytes, data);
        // One query serves all three views, so the return to x = 2 shows that nothing from the
        // east room's view carries over.
        for (float x : {2.0f, 12.0f, 2.0f})
        {
            // Looking along +x, the cube straight ahead.
            const glm::vec3 position(x, 2, 5);
            const glm::mat4 worldToClip =
                glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f) *
                glm::lookAt(position, position + glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
            renderer.Begin(worldToClip);
            for (const Box& room : rooms)
                ReferenceRenderer::DrawBox(room);
            const bool seen = renderer.BoxSeen(cube);
            // Checks the reference before it is used: of the three positions only x = 12 may see
            // the cube. If this fails, the drawing or the room numbers are wrong, not the culling.
            ASSERT_EQ(seen, x > 10) << "the wall hides the cube from the west room alone";
            OcclusionCamera camera;
            InitOcclusionCamera(&camera);
            SetOcclusionCamera(&camera, glm::value_ptr(worldToClip), glm::value_ptr(position), 1, 0);
            for (bool scalar : {true, false})
            {
                ForceOcclusionScalarForm(scalar);
                int32_t item = -1;
                OcclusionIndexList list;
                InitOcclusionIndexList(&list, &item, 1);
                InitOcclusionBuffer(buffer);
                SetQueryOcclusionBuffer(query, buffer);
                const int status = RunOcclusionQuery(query, bake.queryMode, &list, nullptr, &camera);
                SetQueryOcclusionBuffer(query, nullptr);
                // Stricter than the random scenes: the cube listed through the wall fails here
                // too, so a query that falls back to listing everything is caught from the west
                // room.
                EXPECT_EQ(list.count == 1, seen) << bake.keywords << "mode " << bake.queryMode << " scalar "
                                                 << scalar << " status " << status << ": camera at x = " << x;
            }
        }
        ForceOcclusionScalarForm(false);
        FreeOcclusionData(data, nullptr);
    }
}

// Tests the projection alone, without data or a query: each box is drawn by itself, with no walls,
// and its pixels are compared with the rectangle for the same camera.
TEST_F(OcclusionMesaReference, TheDepthTestRectangleCoversEveryPixelMesaDraws)
{
    ASSERT_TRUE(m_Context.IsCurrent()) << "no surfaceless EGL context with desktop OpenGL (Mesa)";
    ReferenceRenderer renderer;
    ASSERT_TRUE(renderer.Complete());
    std::mt19937 random(7);
    const RoomScene scene(random);
    int drawn = 0;
    for (int view = 0; view < 8; ++view)
    {
        const ReferenceCamera reference = RandomCameraIn(scene, random);
        renderer.Begin(reference.worldToClip);
        OcclusionCamera camera;
        InitOcclusionCamera(&camera);
        SetOcclusionCamera(&camera, glm::value_ptr(reference.worldToClip), glm::value_ptr(reference.position), 1, 0);
        OcclusionView occlusionView;
        BuildOcclusionView(&occlusionView, &camera);
        for (const Box& box : scene.objects)
        {
            ScreenRect rect;
            // Boxes with any other result are left out, as the rectangle is checked only for 1.
            if (ProjectBoxToDepthTestRect(&occlusionView, &rect, glm::value_ptr(box.minimum), glm::value_ptr(box.maximum)) != 1)
                continue;
            for (const auto& [x, y] : renderer.BoxPixels(box))
            {
                ++drawn;
                // The rectangle is half open: x0 and y0 belong to it, x1 and y1 do not. From 19 to
                // 32 it covers columns 19 to 31.
                ASSERT_TRUE(x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1)
                    << "view " << view << ": pixel " << x << ", " << y << " outside " << rect.x0 << ", " << rect.y0
                    << " to " << rect.x1 << ", " << rect.y1;
            }
        }
    }
    // Boxes can be skipped or fall outside the view, so this makes sure some pixels were really
    // compared.
    EXPECT_GT(drawn, 0);
}
} // namespace
